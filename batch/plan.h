#ifndef SMFEXPAND_BATCH_PLAN_H_
#define SMFEXPAND_BATCH_PLAN_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/catalog.h"

// Where a run writes, worked out before anything is written.

// The folders a run has made, to be taken back if it stops before copying.
struct MadeFolders {
  std::vector<std::filesystem::path> paths;
};
void take_back(MadeFolders &made);

// Makes DEST_DIR and any folder above it that is missing.
bool make_destination(const std::string &dest, MadeFolders &made,
                      std::string &error);

// Whether the file system DEST_DIR is on takes names that differ in case
// for one name: a file made under a lower-case name is looked for under
// the upper-case one. False, with `error` set, if no file can be made.
bool destination_folds_case(const std::string &dest, bool &folds,
                            std::string &error);

// Every pair of items that would be written at one output name: two files,
// or a file and a folder; compared as the file system compares names.
std::vector<std::string> find_twins(const Catalog &catalog, bool folds_case);

// Marks what is not copied (skipped entries, folders that could not be
// listed, existing outputs kept) and returns the items to copy. An output
// that exists and is its own input is refused, in `errors`.
std::vector<std::uint32_t> plan_copies(Catalog &catalog,
                                       const std::string &dest, bool overwrite,
                                       std::vector<std::string> &errors);

// Makes every folder under DEST_DIR that the copies go into.
bool make_folders(const Catalog &catalog, const std::string &dest,
                  MadeFolders &made, std::string &error);

#endif  // SMFEXPAND_BATCH_PLAN_H_
