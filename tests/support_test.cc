// The limits of run_tool: a program that prints, hangs or writes without
// end is stopped, and the test that ran it fails instead of the disk
// filling up.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/support/run_tool.h"
#include "tests/support/scratch.h"

namespace {

TEST(RunTool, ProgramThatPrintsWithoutEndIsKilled) {
  TempDir dir;
  const ToolRun run = run_tool("/bin/sh", {"-c", "exec yes"}, dir.path);
  EXPECT_EQ(run.status, kPrintedTooMuch);
  EXPECT_GE(run.out.size(), kCaptureLimit / 2);
  EXPECT_LE(run.out.size(), kCaptureLimit + (1u << 16));
}

TEST(RunTool, ProgramPastItsTimeLimitIsKilledWithWhatItStarted) {
  TempDir dir;
  const auto start = std::chrono::steady_clock::now();
  // The shell's own child holds the output open too: the whole group goes.
  const ToolRun run =
      run_tool("/bin/sh", {"-c", "echo started; sleep 60 & wait"}, dir.path,
               {1, kDefaultFileBytes});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, kTimedOut);
  EXPECT_EQ(run.out, "started\n");
  EXPECT_LT(took, std::chrono::seconds(10));
}

TEST(RunTool, FileCannotGrowPastTheLimit) {
  TempDir dir;
  const ToolRun run =
      run_tool("/bin/sh", {"-c", "head -c 1000000 /dev/zero > big"}, dir.path,
               {kChildSeconds, 100000});
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(read_file(dir.file("big")).value_or("").size(), 100000u);
}

TEST(RunTool, OrdinaryRunGivesStatusAndBothStreams) {
  TempDir dir;
  const ToolRun run = run_tool(
      "/bin/sh", {"-c", "printf out; printf err >&2; pwd; exit 3"}, dir.path);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "out" + dir.path + "\n");
  EXPECT_EQ(run.err, "err");
}

TEST(TempDir, IsInTheBuildTreeAndGoesAway) {
  std::string path;
  {
    TempDir dir;
    path = dir.path;
    write_file(dir.file("x"), "x");
    EXPECT_EQ(path.rfind(SMFEXPAND_SCRATCH_DIR, 0), 0u) << path;
  }
  EXPECT_FALSE(read_file(path + "/x").has_value());
}

namespace fs = std::filesystem;

// A folder in BASE with a file in it, written now or long ago.
fs::path folder_in(const fs::path &base, const std::string &name, bool old) {
  const fs::path path = base / name;
  fs::create_directories(path);
  write_file((path / "f").u8string(), "f");
  if (old) {
    fs::last_write_time(
        path, fs::file_time_type::clock::now() - 2 * kScratchStaleAfter);
  }
  return path;
}

// What a killed test left: a folder named as TempDir names them, last
// written long ago. In a folder of the test's own, which no other test
// scans.
TEST(TempDir, RemovesOnlyStaleFoldersOfKilledTests) {
  TempDir dir;
  const fs::path base = fs::u8path(dir.path);
  const std::string prefix = kScratchPrefix;
  const fs::path stale = folder_in(base, prefix + "killed", true);
  const fs::path recent = folder_in(base, prefix + "running", false);
  const fs::path other = folder_in(base, "not-a-test-folder", true);
  const fs::path linked = folder_in(base, "linked", true);
  const fs::path link = base / (prefix + "link");
  fs::create_directory_symlink(linked, link);
  write_file((base / (prefix + "file")).u8string(), "f");
  fs::last_write_time(
      base / (prefix + "file"),
      fs::file_time_type::clock::now() - 2 * kScratchStaleAfter);
  ASSERT_TRUE(fs::exists(stale / "f"));

  remove_stale_scratch(dir.path);

  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(recent / "f"));
  EXPECT_TRUE(fs::exists(other / "f"));
  EXPECT_TRUE(fs::exists(linked / "f"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(base / (prefix + "file")));
}

// A TempDir, as it is made, clears what killed tests left in the scratch
// folder. (Another test's TempDir may clear it first, in a parallel run.)
TEST(TempDir, MadeAfterAKilledTestRemovesItsFolder) {
  const fs::path stale = folder_in(
      fs::u8path(SMFEXPAND_SCRATCH_DIR),
      std::string(kScratchPrefix) + "killed-" + std::to_string(::getpid()),
      true);
  { TempDir dir; }
  EXPECT_FALSE(fs::exists(stale));
}

}  // namespace
