#ifndef SMFEXPAND_TESTS_SCRATCH_H_
#define SMFEXPAND_TESTS_SCRATCH_H_

// Scratch folders and the files in them.
#include <chrono>
#include <optional>
#include <string>

// The name of every TempDir's folder begins so.
inline constexpr char kScratchPrefix[] = "smfexpand-test-";
// A folder of the scratch folder with that name, not written in this long,
// belongs to no test still running: CTest stops each test within minutes.
// Making a TempDir removes such folders (not what a symbolic link points
// at, nor anything else in the scratch folder).
inline constexpr std::chrono::hours kScratchStaleAfter{24};

// A fresh folder in the build tree's scratch folder, removed with the
// object. One left by a test that was killed is removed by a later run,
// once it is stale (see kScratchStaleAfter).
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
