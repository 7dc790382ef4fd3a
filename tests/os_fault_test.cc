// Real operating-system failures, end to end: a full disk, an output that
// cannot be repositioned, and an input that cannot be.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/bytes.h"
#include "tests/support/end_to_end_cases.h"
#include "tests/support/platform_facts.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch.h"
#include "tests/support/smf_bytes.h"

namespace {

// Whether this build runs under a sanitizer, as the compiler says.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

std::vector<std::string> track0(std::vector<std::string> lines) {
  lines.push_back("error: failed to output track 0");
  return lines;
}

std::string long_track(int events) {
  std::string body = hex("00 90 3C 40");
  for (int i = 0; i < events; ++i) {
    body += hex("00 3C 40");
  }
  return smf_header(1) + smf_track(body);
}

struct FullDiskCase {
  const char *name;
  std::string source;
  std::vector<std::string> lines;
  int code;
};

void PrintTo(const FullDiskCase &c, std::ostream *os) {
  *os << c.name;
}

class FullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, ReportsWhereTheWriteFirstFails) {
  const FullDiskCase &c = GetParam();
  TempDir dir;
  write_file(dir.file("in.mid"), c.source);
  const ToolRun run =
      run_target(SMFEXPAND_BINARY, {"in.mid", "/dev/full"}, dir.path);
  EXPECT_EQ(lines_of(run.out), c.lines);
  EXPECT_EQ(run.status, c.code & 0xFF);
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    DevFull, FullDisk,
    testing::Values(
        // Buffered bytes reach the device only when the file is closed.
        FullDiskCase{"HeaderOnly",
                     smf_header(0),
                     {"error: failed to close output file"},
                     -22},
        // Returning to the length field writes the buffer out first. The
        // stream drops what it could not write, so closing then succeeds.
        FullDiskCase{"SmallTrack",
                     long_track(3),
                     {"error: failed to set initial data position",
                      "error: failed to output track 0"},
                     -15},
        // A body larger than the stream buffer fails inside the body.
        FullDiskCase{
            "LargeTrack",
            long_track(1 << 20),
            {"error: fputc failure", "error: failed to output MIDI message",
             "error: failed to output channel message",
             "error: failed to output MIDI message",
             "error: failed to output event",
             "error: failed to output track 0"},
            -9}),
    [](const testing::TestParamInfo<FullDiskCase> &info) {
      return std::string(info.param.name);
    });

const std::string &kFile = kExample;
const std::string &kExpanded = kExampleExpanded;

// Opening a FIFO waits for its other end: each side gives up after this
// long, so a peer that never comes fails the test instead of hanging it.
constexpr int kFifoPatienceSeconds = 10;

// Runs `shell` (which feeds or drains the FIFO "pipe") beside smfexpand.
ToolRun run_with_fifo(const TempDir &dir, const std::string &shell,
                      const std::vector<std::string> &args) {
  EXPECT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  const std::string patience = std::to_string(kFifoPatienceSeconds);
  const pid_t helper = fork();
  if (helper == 0) {
    execlp("timeout", "timeout", patience.c_str(), "/bin/sh", "-c",
           shell.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  const ToolRun run =
      run_target(SMFEXPAND_BINARY, args, dir.path, {kFifoPatienceSeconds});
  int status = 0;
  waitpid(helper, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return run;
}

TEST(Fifo, DestThatCannotBeRepositionedIsRefusedAtFirstTrack) {
  TempDir dir;
  write_file(dir.file("in.mid"), kFile);
  const ToolRun run = run_with_fifo(
      dir, "cat '" + dir.file("pipe") + "' > '" + dir.file("drained") + "'",
      {"in.mid", "pipe"});
  EXPECT_EQ(lines_of(run.out),
            track0({"error: failed to get initial data position"}));
  EXPECT_EQ(run.status, -11 & 0xFF);
  // What was written before the failure still went down the pipe.
  EXPECT_EQ(read_file(dir.file("drained")), kFile.substr(0, 18));
}

TEST(Fifo, SourceIsReadInOnePass) {
  TempDir dir;
  write_file(dir.file("in.mid"), kFile);
  const ToolRun run = run_with_fifo(
      dir, "cat '" + dir.file("in.mid") + "' > '" + dir.file("pipe") + "'",
      {"pipe", "out.mid"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(dir.file("out.mid")), kExpanded);
}

}  // namespace

namespace {

// Two files on two file systems may share an inode number; only the device
// tells them apart. Two fresh tmpfs, mounted in a private mount namespace,
// give their first files the same inode number.
TEST(SameFile, SameInodeOnAnotherFileSystemIsAnotherFile) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "mounting a tmpfs needs root";
  }
  TempDir dir;
  write_file(dir.file("in.mid"), kFile);
  const std::string script = R"sh(
    mkdir a b
    exec unshare --mount --propagation private sh -c '
      mount -t tmpfs tmpfs a && mount -t tmpfs tmpfs b || exit 90
      cp in.mid a/x.mid && printf old > b/x.mid
      [ "$(stat -c %i a/x.mid)" = "$(stat -c %i b/x.mid)" ] || exit 91
      "$@" a/x.mid b/x.mid > printed
      echo $? > status
      cp b/x.mid dest.mid' sh "$@")sh";
  std::vector<std::string> args = {"-c", script, "sh"};
  for (const std::string &word : target_launcher()) {
    args.push_back(word);
  }
  args.push_back(SMFEXPAND_BINARY);
  const ToolRun run = run_tool("/bin/sh", args, dir.path);
  if (run.status == 90 || run.err.find("unshare:") != std::string::npos) {
    GTEST_SKIP() << "no private mount namespace here: " << run.err;
  }
  if (run.status == 91) {
    GTEST_SKIP() << "this kernel numbers the inodes of two tmpfs apart";
  }
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(dir.file("printed")), "");
  EXPECT_EQ(read_file(dir.file("status")), "0\n");
  EXPECT_EQ(read_file(dir.file("dest.mid")), kExpanded);
}

// SOURCE fails to close: the run ends with -21 and leaves DEST open for the
// end of the process to flush. A file without tracks leaves its header in
// the output buffer (each track's length patch flushes it), so under
// memcheck this also shows that the flush reads a buffer that still exists:
// main's, which exit() keeps alive and a return from main would not.
TEST(CloseFailure, SourceThatFailsToCloseLeavesDestComplete) {
  TempDir dir;
  write_file(dir.file("in.mid"), smf_header(0));
  // By name, found through the library path: LD_PRELOAD splits a path at
  // spaces, and the build tree's path may hold some.
  const std::string preload = "LD_PRELOAD=" FCLOSE_INPUT_FAILS_NAME;
  const std::string library_path = "LD_LIBRARY_PATH=" FCLOSE_INPUT_FAILS_DIR;
  const std::string valgrind = SMFEXPAND_VALGRIND;
  std::vector<std::string> command = target_launcher();
  if (!command.empty()) {
    // qemu-user: the shim is preloaded into the emulated tool, not qemu.
    command.insert(command.end(), {"-E", preload, "-E", library_path});
  } else if (kSanitized) {
    // The sanitizer checks the memory instead of memcheck, which cannot
    // run over it; the shim comes before its runtime.
    command = {preload, library_path, "ASAN_OPTIONS=verify_asan_link_order=0"};
  } else if (!valgrind.empty()) {
    command = {preload, library_path, valgrind, "-q", "--error-exitcode=99"};
  } else {
    command = {preload, library_path};  // the code and DEST are still checked
  }
  command.insert(command.end(), {SMFEXPAND_BINARY, "in.mid", "out.mid"});
  const ToolRun run = run_tool("/usr/bin/env", command, dir.path);
  EXPECT_EQ(lines_of(run.out),
            std::vector<std::string>{"error: failed to close input file"});
  EXPECT_EQ(run.status, exit_status_for(-21));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(dir.file("out.mid")), smf_header(0));
}

}  // namespace
