// smfexpand-batch where only POSIX can hold it: an interrupt while a copy
// is under way (its source a FIFO fed by the test), its progress on a
// pseudo-terminal, and a DEST_DIR on a read-only mount.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "tests/batch_harness.h"
#include "tests/support/bytes.h"
#include "tests/support/end_to_end_cases.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits, within the child's own time limit, until `done` holds, looking
// again every few milliseconds; false if it never does.
bool wait_until(const std::function<bool()> &done) {
  const auto deadline = Clock::now() + std::chrono::seconds(kChildSeconds);
  while (!done()) {
    if (Clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The pid in the name of the temporary file a copy is written to.
long pid_of_temporary(const std::string &dir) {
  if (!path_exists(dir)) {
    return 0;
  }
  for (const std::string &name : files_under(dir)) {
    const std::string prefix = ".smfexpand-batch-";
    if (name.compare(0, prefix.size(), prefix) == 0) {
      return std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    }
  }
  return 0;
}

// Whether the signal is still pending for the process, as Linux shows in
// /proc: once it is not, its handler has been entered.
bool signal_pending(long pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const unsigned long long bit = 1ull << (signal - 1);
  while (std::getline(status, line)) {
    if (line.compare(0, 7, "SigPnd:") == 0 ||
        line.compare(0, 7, "ShdPnd:") == 0) {
      if ((std::stoull(line.substr(7), nullptr, 16) & bit) != 0) {
        return true;
      }
    }
  }
  return false;
}

// The writing end of the FIFO, once a reader has it open.
int open_fifo_writer(const std::string &path) {
  int fd = -1;
  wait_until([&] {
    fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0 || errno != ENXIO;
  });
  if (fd >= 0) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  return fd;
}

bool write_all(int fd, const std::string &bytes) {
  return write(fd, bytes.data(), bytes.size()) ==
         static_cast<ssize_t>(bytes.size());
}

// The outputs in `dest`, but temporary files.
std::set<std::string> outputs_in(const std::string &dest) {
  std::set<std::string> outputs;
  if (path_exists(dest)) {
    for (const std::string &name : files_under(dest)) {
      if (name.find(".smfexpand-batch-") == std::string::npos) {
        outputs.insert(name);
      }
    }
  }
  return outputs;
}

// One worker copies the files in the order it is given them; the FIFO's
// copy holds it, its source half fed, while SIGINT comes. The files done
// before it are those whose outputs exist once it has opened the FIFO;
// the FIFO's copy finishes whole, and the rest are cancelled.
TEST(Interrupt, CopyUnderWayFinishesTheRestAreCancelled) {
  if (!target_launcher().empty()) {
    GTEST_SKIP() << "under an emulator the signal reaches the program's "
                    "handler when the emulator next looks, which the test "
                    "cannot see from outside: the run's handling is tested "
                    "natively";
  }
  TempDir dir;
  const std::vector<Fixture> fixtures =
      whole_file_fixtures(SMFEXPAND_EXAMPLES, 4);
  const std::string slow = fixtures.back().bytes;
  ASSERT_EQ(fixtures.back().code, 0);
  std::set<std::string> names = {"slow.mid"};
  for (int i = 0; i < 20; ++i) {
    for (const std::string folder : {"before/", "after/"}) {
      const std::string name = folder + std::to_string(100 + i) + ".mid";
      put_file(dir.path, name, kExample);
      names.insert(name);
    }
  }
  ASSERT_EQ(mkfifo(dir.file("slow.mid").c_str(), 0600), 0);

  ToolRun run{};
  std::thread batch([&] {
    run = run_batch({"--jobs", "1", "--report", "r.csv", "before", "slow.mid",
                     "after", "dest"},
                    dir.path);
  });
  const int fifo = open_fifo_writer(dir.file("slow.mid"));
  const std::set<std::string> done_before = outputs_in(dir.file("dest"));
  long pid = 0;
  bool signalled = false;
  if (fifo >= 0 && write_all(fifo, slow.substr(0, slow.size() / 2)) &&
      wait_until(
          [&] { return (pid = pid_of_temporary(dir.file("dest"))) != 0; })) {
    signalled = kill(static_cast<pid_t>(pid), SIGINT) == 0 &&
                wait_until([&] { return !signal_pending(pid, SIGINT); });
    write_all(fifo, slow.substr(slow.size() / 2));
  }
  if (fifo >= 0) {
    close(fifo);
  }
  batch.join();
  ASSERT_GE(fifo, 0) << "the FIFO was never opened: " << run.err;
  ASSERT_TRUE(signalled) << "pid " << pid;
  ASSERT_FALSE(done_before.empty()) << "the FIFO came first";

  std::set<std::string> expanded = done_before;
  expanded.insert("slow.mid");
  const int cancelled = static_cast<int>(names.size() - expanded.size());
  EXPECT_GT(cancelled, 0);
  EXPECT_EQ(run.status, 130);
  EXPECT_EQ(run.err, "");
  expect_summary(run,
                 {static_cast<int>(expanded.size()), 0, 0, 0, 0, cancelled, 0});
  const Report report = read_report(dir.file("r.csv"));
  EXPECT_EQ(std::set<std::string>(report.order.begin(), report.order.end()),
            names);
  for (const auto &[name, row] : report.rows) {
    const bool copied = expanded.count(name) != 0;
    EXPECT_EQ(row[kResult], copied ? "expanded" : "cancelled") << name;
    if (!copied) {
      EXPECT_EQ(row[kReason],
                "the run was interrupted before this file was copied");
    }
  }
  EXPECT_EQ(outputs_in(dir.file("dest")), expanded);
  const Oracle oracle = run_cli(slow);
  EXPECT_EQ(read_file(dir.file("dest/slow.mid")), oracle.dest);
  for (const std::string &name : done_before) {
    EXPECT_EQ(read_file(dir.file("dest/" + name)), kExampleExpanded) << name;
  }
  EXPECT_EQ(temporaries_under(dir.path), std::vector<std::string>{});
}

// What a program printed on a pseudo-terminal, run in `cwd` within the
// child's limits, and its exit status.
struct TerminalRun {
  int status = -1;
  std::string text;
};

TerminalRun run_on_terminal(const std::vector<std::string> &args,
                            const std::string &cwd) {
  TerminalRun result;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    const struct rlimit cpu { kChildSeconds, kChildSeconds };
    setrlimit(RLIMIT_CPU, &cpu);
    std::vector<std::string> words = target_launcher();
    words.push_back(SMFEXPAND_BATCH_BINARY);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    if (chdir(cwd.c_str()) == 0) {
      execvp(argv[0], argv.data());
    }
    _exit(127);
  }
  if (pid < 0) {
    return result;
  }
  const auto deadline = Clock::now() + std::chrono::seconds(kChildSeconds);
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - Clock::now());
    pollfd fd{master, POLLIN, 0};
    if (left.count() <= 0 ||
        poll(&fd, 1, static_cast<int>(left.count())) == 0) {
      kill(pid, SIGKILL);
      break;
    }
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0 || result.text.size() > kCaptureLimit) {
      break;
    }
    result.text.append(buffer, static_cast<std::size_t>(got));
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Whether `text` holds a progress line drawn over itself: after a CR, a
// count, then `middle`, then up to the next CR, a text ending `end`.
bool progress_drawn(const std::string &text, const std::string &middle,
                    const std::string &end) {
  for (std::size_t at = text.find('\r'); at != std::string::npos;
       at = text.find('\r', at + 1)) {
    const std::size_t digits = text.find_first_not_of("0123456789", at + 1);
    const std::size_t close = text.find('\r', at + 1);
    if (digits == at + 1 || digits == std::string::npos ||
        close == std::string::npos ||
        text.compare(digits, middle.size(), middle) != 0) {
      continue;
    }
    const std::string line = text.substr(at + 1, close - at - 1);
    if (line.size() >= end.size() &&
        line.compare(line.size() - end.size(), end.size(), end) == 0) {
      return true;
    }
  }
  return false;
}

TEST(Progress, DrawnWithCarriageReturnsOnATerminalAndNotInAPipe) {
  TempDir dir;
  for (int i = 0; i < 5; ++i) {
    put_file(dir.path, "lib/" + std::to_string(i) + ".mid", kExample);
  }
  put_file(dir.path, "lib/bad.mid", "junk");
  const TerminalRun terminal = run_on_terminal({"lib", "dest"}, dir.path);
  EXPECT_EQ(terminal.status, 1);
  // Drawn at least once the refusal is told, which redraws it at once; the
  // last state need not be drawn, as lines are drawn at most so often.
  EXPECT_TRUE(progress_drawn(terminal.text, "/6 files  ", " 1 refused"))
      << terminal.text;
  EXPECT_NE(terminal.text.find("lib/bad.mid: refused (code -5)"),
            std::string::npos);
  EXPECT_NE(terminal.text.find("5 expanded, 1 refused,"), std::string::npos);

  const ToolRun piped = run_batch({"--overwrite", "lib", "dest"}, dir.path);
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(lines_of(piped.err),
            (std::vector<std::string>{"lib/bad.mid: refused (code -5)",
                                      "  error: unsupported file",
                                      "  error: failed to output header"}));
  expect_summary(piped, {5, 1});
}

// A DEST_DIR that cannot be written in, as root too: a read-only bind
// mount in a namespace of the test's own.
TEST(ReadOnly, DestinationThatCannotBeWrittenIsRefused) {
  TempDir dir;
  put_file(dir.path, "lib/a.mid", kExample);
  ASSERT_EQ(mkdir(dir.file("ro").c_str(), 0755), 0);
  const std::string script = R"sh(
    exec unshare -rm sh -c '
      mount --bind ro ro && mount -o remount,bind,ro ro || exit 90
      touch ro/probe 2>/dev/null && exit 91
      "$@" --report r1.csv lib ro > out1 2> err1; echo $? > status1
      "$@" lib ro/dest/deeper > out2 2> err2; echo $? > status2' sh "$@")sh";
  std::vector<std::string> args = {"-c", script, "sh"};
  for (const std::string &word : target_launcher()) {
    args.push_back(word);
  }
  args.push_back(SMFEXPAND_BATCH_BINARY);
  const ToolRun run = run_tool("/bin/sh", args, dir.path);
  if (run.status == 90 || run.err.find("unshare:") != std::string::npos) {
    GTEST_SKIP() << "no user and mount namespace for a read-only mount here: "
                 << run.err;
  }
  ASSERT_NE(run.status, 91) << "the read-only mount took a file";
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(dir.file("status1")), "2\n");
  EXPECT_EQ(read_file(dir.file("out1")), "");
  EXPECT_EQ(read_file(dir.file("err1")),
            "smfexpand-batch: error: cannot write in ro\n");
  EXPECT_EQ(read_file(dir.file("status2")), "2\n");
  EXPECT_EQ(read_file(dir.file("out2")), "");
  EXPECT_EQ(read_file(dir.file("err2")),
            "smfexpand-batch: error: cannot make the folder ro/dest: "
            "Read-only file system\n");
  EXPECT_FALSE(path_exists(dir.file("r1.csv")));
  EXPECT_EQ(walk_order(dir.file("ro")), std::vector<std::string>{});
}

}  // namespace

// A folder whose entries cannot be read: as root, through a user namespace
// with no mapping, whose user the folder's mode keeps out.
TEST(Unlistable, FolderThatCannotBeListedIsToldAndReported) {
  TempDir dir;
  put_file(dir.path, "lib/a.mid", kExample);
  put_file(dir.path, "lib/locked/b.mid", kExample);
  ASSERT_EQ(chmod(dir.file("lib/locked").c_str(), 0), 0);
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0777), 0);
  ASSERT_EQ(chmod(dir.file("out").c_str(), 0777), 0);
  std::vector<std::string> command;
  if (geteuid() == 0) {
    command = {"unshare", "-U"};
  }
  for (const std::string &word : target_launcher()) {
    command.push_back(word);
  }
  command.insert(command.end(), {SMFEXPAND_BATCH_BINARY, "--report",
                                 "out/r.csv", "lib", "out/dest"});
  const ToolRun run = run_tool("/usr/bin/env", command, dir.path);
  chmod(dir.file("lib/locked").c_str(), 0755);
  if (run.err.find("unshare:") != std::string::npos) {
    GTEST_SKIP() << "no user namespace here: " << run.err;
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      lines_of(run.err),
      (std::vector<std::string>{"lib/locked: could not be read",
                                "  the folder's entries could not be read"}));
  expect_summary(run, {1, 0, 1});
  const Report report = read_report(dir.file("out/r.csv"));
  EXPECT_EQ(report.order,
            (std::vector<std::string>{"lib/a.mid", "lib/locked"}));
  EXPECT_EQ(report.rows.at("lib/locked")[kResult], "could not be read");
  EXPECT_EQ(report.rows.at("lib/locked")[kReason],
            "the folder's entries could not be read");
  EXPECT_EQ(files_under(dir.file("out/dest")),
            std::vector<std::string>{"lib/a.mid"});
}

namespace {

// Each record of the CSV, its fields as hex text, one record a line.
std::string records_as_hex(const std::vector<std::vector<std::string>> &rows) {
  std::string text;
  for (const auto &row : rows) {
    for (const std::string &field : row) {
      text += "[" + to_hex(field) + "]";
    }
    text += "\n";
  }
  return text;
}

// Python's csv module, a reader nobody here wrote, reads the report as the
// suite's reader does: the BOM, quoting, line breaks in cells.
TEST(Report, PythonsCsvModuleReadsTheSameRecords) {
  TempDir dir;
  for (const std::string name :
       {"a, \"quoted\" name.mid", "=formula.mid", "line\nbreak.mid",
        "tab\there.mid", u8"\u0645\u06cc\u200c\u062e.mid"}) {
    put_file(dir.path, "lib/" + name, kExample);
  }
  put_file(dir.path, "lib/bad.mid", "MThd");
  const ToolRun run = run_batch({"--report", "r.csv", "lib", "dest"}, dir.path);
  ASSERT_EQ(run.status, 1) << run.err;
  const std::string script = R"py(
import csv, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    for row in csv.reader(f, strict=True):
        sys.stdout.write("".join("[" + " ".join("%02X" % b for b in c.encode()) + "]" for c in row) + "\n")
)py";
  const ToolRun python =
      run_tool("/usr/bin/env", {"python3", "-c", script, "r.csv"}, dir.path);
  if (python.status == 127) {
    GTEST_SKIP() << "no python3 here";
  }
  ASSERT_EQ(python.status, 0) << python.err;
  const Csv csv = read_csv(read_file(dir.file("r.csv")).value_or(""));
  EXPECT_EQ(csv.error, "");
  EXPECT_EQ(csv.records.size(), 7u);
  EXPECT_EQ(python.out, records_as_hex(csv.records));
}

}  // namespace
