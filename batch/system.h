#ifndef SMFEXPAND_BATCH_SYSTEM_H_
#define SMFEXPAND_BATCH_SYSTEM_H_

// What the batch program needs of the operating system beyond the
// standard library, one file per platform (system_posix.cc,
// system_win32.cc). Paths are UTF-8 on every platform.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// '/', and on Windows '\\' too.
bool is_path_separator(char c);

// One entry of a folder: its name, what it is (a symbolic link as such,
// not followed) and, for a file, its size.
struct FolderEntry {
  std::string name;
  std::filesystem::file_type type;
  std::uint64_t size;
};
// The entries of `folder`, in no order; false if it cannot be listed. On
// Windows it is listed by its whole path with the \\?\ prefix: the C
// runtime's calls fail past 260 characters.
bool list_entries(const std::string &folder, std::vector<FolderEntry> &entries);

// Gives the whole file at `temporary` its final name. Without `replace`, a
// file already at `final_path` is kept and `exists` is set; the temporary
// file is then removed. On any other failure, `error` says why and the
// temporary file is left for the caller to remove.
bool publish_file(const std::string &temporary, const std::string &final_path,
                  bool replace, bool &exists, std::string &error);

// Opens a file for writing in binary that the workers started after it do
// not hold open: on Windows a handle a worker inherits keeps the file from
// being renamed, as the report is once written.
std::FILE *open_unshared(const std::string &path);

// SIGINT and SIGTERM (Ctrl+C and Ctrl+Break on Windows) set a flag that
// interrupted() reads instead of ending the process.
void catch_interrupts();
bool interrupted();
// In a worker, which finishes the copy it has when the run is interrupted
// and ends once its parent has no more for it.
void ignore_interrupts();

// Whether standard error is a terminal (a console on Windows): progress is
// shown only there.
bool error_is_terminal();

// The worker's standard input and output carry bytes as they are.
void use_binary_standard_streams();

// A stream's position as a count of bytes, past 2 GiB on 32-bit systems.
std::uint64_t stream_position(std::FILE *stream);

// This process's id, for temporary names that no other run shares.
unsigned long process_id();

#endif  // SMFEXPAND_BATCH_SYSTEM_H_
