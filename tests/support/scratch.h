#ifndef SMFEXPAND_TESTS_SUPPORT_SCRATCH_H_
#define SMFEXPAND_TESTS_SUPPORT_SCRATCH_H_

// Scratch folders and the files in them.
#include <chrono>
#include <optional>
#include <string>

// The name of every TempDir's folder begins so.
inline constexpr char kScratchPrefix[] = "smfexpand-test-";
// A folder of the scratch folder with that name, not written in this long,
// belongs to no test still running: CTest stops each test within minutes.
// Making a TempDir removes such folders (remove_stale_scratch).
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

// Removes the stale folders of killed tests in BASE: named as TempDir
// names them, folders themselves (not symbolic links, nor what one points
// at), not written in kScratchStaleAfter. Nothing else in BASE is touched.
void remove_stale_scratch(const std::string &base);

void write_file(const std::string &path, const std::string &bytes);
// The file's bytes, or nullopt when it does not exist.
std::optional<std::string> read_file(const std::string &path);

#endif  // SMFEXPAND_TESTS_SUPPORT_SCRATCH_H_
