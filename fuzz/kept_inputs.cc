/*
 * Gathers a folder's paths, sorts them, then reads each in turn; an entry that cannot be read is
 * recorded by name and the rest still load.
 */
#include "fuzz/kept_inputs.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "tests/support/scratch.h"

KeptInputs kept_inputs(const std::string &folder) {
  namespace fs = std::filesystem;
  KeptInputs kept;
  std::error_code error;
  if (!fs::is_directory(fs::u8path(folder), error)) {
    return kept;
  }
  std::vector<fs::path> files;
  for (const auto &entry : fs::directory_iterator(fs::u8path(folder), error)) {
    files.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting before the reads puts both result lists in
  // path order.
  std::sort(files.begin(), files.end());
  for (const fs::path &file : files) {
    std::optional<std::string> bytes = read_file(file.u8string());
    if (bytes) {
      kept.inputs.push_back({file.filename().u8string(), std::move(*bytes)});
    } else {
      kept.unreadable.push_back(file.filename().u8string());
    }
  }
  return kept;
}
