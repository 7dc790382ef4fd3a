#ifndef SMFEXPAND_TESTS_SCRATCH_H_
#define SMFEXPAND_TESTS_SCRATCH_H_

// Scratch folders and the files in them.
#include <optional>
#include <string>

// A fresh folder in the build tree's scratch folder, removed with the
// object; one left by a test that was killed is removed when the next run
// of the suite starts.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  std::string path;
  std::string file(const std::string &name) const { return path + "/" + name; }
};

void write_file(const std::string &path, const std::string &bytes);
// The file's bytes, or nullopt when it does not exist.
std::optional<std::string> read_file(const std::string &path);

#endif  // SMFEXPAND_TESTS_SCRATCH_H_
