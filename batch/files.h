#ifndef SMFEXPAND_BATCH_FILES_H_
#define SMFEXPAND_BATCH_FILES_H_

// The file system as the batch program sees it, one file per platform
// (files_posix.cc, files_win32.cc). Paths are UTF-8 on every platform.
#include <cstdint>

#include "batch/list.h"
#include "batch/text.h"

enum class EntryType : std::uint8_t { kMissing, kFile, kFolder, kLink, kOther };

struct FolderEntry {
  Text name;
  EntryType type;
  std::uint64_t size;  // of a file
};

// The entries of a folder, but "." and "..", as they are (a link is a
// link). False if it cannot be read.
bool list_folder(const Text &path, List<FolderEntry> &entries);

// What is at a path, following links; and a file's size.
EntryType type_of(const Text &path, std::uint64_t *size = nullptr);
// What is at a path itself: a link is a link.
EntryType own_type_of(const Text &path);

// Makes a folder; true if made. False with `error` set if it cannot be,
// and `error` empty if a folder was already there.
bool make_folder(const Text &path, Text &error);
// Removes an empty folder, or a file; what cannot be removed is left.
void remove_folder(const Text &path);
void remove_file(const Text &path);

// The folder for temporary files: TMPDIR's, or the system's.
Text temporary_folder();
// The last part of a path ("" for a root), and all before it ("" if none).
Text last_part(const Text &path);
Text folder_part(const Text &path);
// '/', and on Windows '\\' too.
bool is_path_separator(char c);
// The path made absolute, links and "." and ".." resolved where they can
// be: to name the folder "." is.
Text resolved_path(const Text &path);

#endif  // SMFEXPAND_BATCH_FILES_H_
