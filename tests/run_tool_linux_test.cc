// run_tool's promise on Linux that a child dies with the process that ran
// it (its parent's death signal), however that process ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support.h"

namespace {

// A test killed from outside (by CTest at its time limit, say) takes the
// programs it ran with it. This test is made the reaper of its orphans, so
// that it can tell a child that died from one that lives on.
TEST(RunTool, ChildGoesWithTheProcessThatRanIt) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  TempDir dir;
  const std::string pidfile = dir.file("child.pid");
  const pid_t helper = fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    execl(RUN_TOOL_HELPER, RUN_TOOL_HELPER, pidfile.c_str(), nullptr);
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
  kill(helper, SIGKILL);
  waitpid(helper, nullptr, 0);
  ASSERT_GT(child, 0) << "the helper's child never started";
  int status = 0;
  pid_t reaped = 0;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while ((reaped = waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (reaped != child) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_EQ(reaped, child) << "the child outlived the process that ran it";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

}  // namespace
