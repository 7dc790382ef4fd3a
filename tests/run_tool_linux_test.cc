// run_tool's promise on Linux that a child dies with the process that ran
// it (its parent's death signal), however that process ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_tool.h"
#include "tests/support/scratch.h"

namespace {

// Whether the process runs: it exists and is not a zombie (an orphan that
// died waits as one until whoever adopted it reaps it).
bool running(pid_t pid) {
  if (kill(pid, 0) != 0) {
    return false;
  }
  const std::string stat =
      read_file("/proc/" + std::to_string(pid) + "/stat").value_or("");
  const std::size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() ||
         (stat[name_end + 2] != 'Z' && stat[name_end + 2] != 'X');
}

// A test killed from outside (by CTest at its time limit, say) takes the
// programs it ran with it.
TEST(RunTool, ChildGoesWithTheProcessThatRanIt) {
  TempDir dir;
  const std::string pidfile = dir.file("child.pid");
  // The helper is built for the target: through its emulator, if any.
  std::vector<std::string> words = target_launcher();
  for (const char *word :
       {RUN_TOOL_HELPER, "/bin/sh", "-c", "echo $$ >\"$0\"; exec sleep 60"}) {
    words.push_back(word);
  }
  words.push_back(pidfile);
  std::vector<char *> argv;
  for (std::string &word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  const pid_t helper = fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  pid_t child = 0;
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (child == 0 && std::chrono::steady_clock::now() < until) {
    const std::string text = read_file(pidfile).value_or("");
    if (!text.empty() && text.back() == '\n') {
      child = static_cast<pid_t>(std::stol(text));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  const bool started = child > 0 && running(child);
  kill(helper, SIGKILL);
  waitpid(helper, nullptr, 0);
  ASSERT_TRUE(started) << "the helper's child never started";
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (running(child) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool outlived = running(child);
  if (outlived) {
    kill(child, SIGKILL);
  }
  EXPECT_FALSE(outlived) << "the child outlived the process that ran it";
}

}  // namespace
