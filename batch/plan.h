#ifndef SMFEXPAND_BATCH_PLAN_H_
#define SMFEXPAND_BATCH_PLAN_H_

#include <cstdint>

#include "batch/catalog.h"
#include "batch/list.h"
#include "batch/text.h"

// Where a run writes, worked out before anything is written.

// The folders a run has made, to be taken back if it stops before copying.
struct MadeFolders {
  List<Text> paths;
};
void take_back(MadeFolders &made);

// Makes DEST_DIR and any folder above it that is missing.
bool make_destination(const Text &dest, MadeFolders &made, Text &error);

// Whether the file system DEST_DIR is on takes names that differ in case
// for one name: a file made under a lower-case name is looked for under
// the upper-case one. False, with `error` set, if no file can be made.
bool destination_folds_case(const Text &dest, bool &folds, Text &error);

// Every pair of items that would be written at one output name: two files,
// or a file and a folder; compared as the file system compares names.
List<Text> find_twins(const Catalog &catalog, bool folds_case);

// Marks what is not copied (skipped entries, folders that could not be
// listed, existing outputs kept) and returns the items to copy, a file of
// each folder in turn. An output
// that exists and is its own input is refused, in `errors`.
List<std::uint32_t> plan_copies(Catalog &catalog, const Text &dest,
                                bool overwrite, List<Text> &errors);

// Makes every folder under DEST_DIR that the copies go into.
bool make_folders(const Catalog &catalog, const Text &dest, MadeFolders &made,
                  Text &error);

#endif  // SMFEXPAND_BATCH_PLAN_H_
