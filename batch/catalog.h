#ifndef SMFEXPAND_BATCH_CATALOG_H_
#define SMFEXPAND_BATCH_CATALOG_H_

#include <cstdint>

#include "batch/list.h"
#include "batch/text.h"

// Every file and folder the sources hold, found before anything is copied.
// A name is kept once, in one string, so that memory grows with the names.

// What a SOURCE on the command line is: its path as given (without a
// trailing separator) and the name it has under DEST_DIR.
struct Root {
  Text source;
  Text output;
};

enum class Kind : std::uint8_t {
  kFile,         // copied
  kFolder,       // made under DEST_DIR, to hold the copies
  kNotMidi,      // skipped: not a MIDI file's name
  kCompanion,    // skipped: macOS's "._" companion of a file
  kLink,         // skipped: a symbolic link inside a folder
  kSpecial,      // skipped: neither a file nor a folder
  kDestination,  // skipped: DEST_DIR itself, met in a SOURCE folder
  kUnlistable,   // a folder whose entries could not be read
};

// What became of a file; the report's words are in outcome.h.
enum class Result : std::uint8_t {
  kPending,
  kExpanded,
  kRefused,
  kUnreadable,
  kUnwritable,
  kKept,
  kCancelled,
  kSkipped,
};

struct Item {
  std::uint32_t root;
  std::uint32_t name_at;    // in Catalog::names: the path within the root,
  std::uint32_t name_size;  // its parts joined by '/'; empty for the root
  Kind kind;
  Result result = Result::kPending;
  std::int32_t code = 0;      // the copier's code
  std::uint32_t lines = 0;    // 1 + index in Catalog::texts, 0: none
  std::uint32_t note = 0;     // 1 + index in Catalog::texts, 0: none
  std::uint32_t rank = 0;     // of a file among its folder's files
  std::uint64_t size = 0;     // of the file found
  std::uint64_t read = 0;     // bytes the copier read
  std::uint64_t written = 0;  // bytes it wrote
};

struct Catalog {
  List<Root> roots;
  Text names;
  List<Item> items;
  // The copier's diagnostic lines of the files that have them, each
  // ended by '\n', and the batch's own word on a file where the copier
  // has none (what the system said of a rename that failed).
  List<Text> texts;
  Text none;  // what text_of gives for no text
};

// An item's text (Item::lines or Item::note), empty if it has none.
const Text &text_of(const Catalog &catalog, std::uint32_t index);

// The path within its root of an item.
Text name_of(const Catalog &catalog, const Item &item);
// The item's path as the user named it: its root's SOURCE, then its name.
Text source_path(const Catalog &catalog, const Item &item);
// Where its copy goes: DEST_DIR, its root's output name, then its name.
Text output_path(const Catalog &catalog, const Item &item, const Text &dest);

// Whether a name found in a folder is taken: .mid, .midi, .smf or .kar in
// any case, and not a "._" companion.
Kind kind_of_file_name(const Text &name);

// Finds everything under the sources, in their order and each folder's in
// byte order of its names. A folder that is DEST_DIR (`dest`, when it
// exists) is left out. Returns false, with `error` set, when a SOURCE does
// not exist.
bool catalog_sources(const List<Text> &sources, const Text &dest,
                     Catalog &catalog, Text &error);

#endif  // SMFEXPAND_BATCH_CATALOG_H_
