// run_tool's promise on Windows that a child dies with the process that ran
// it: the child's job goes when its last handle closes, which is when that
// process ends, however it ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/scratch.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

std::size_t size_of(const std::string &path) {
  return read_file(path).value_or("").size();
}

// Whether the file stops growing within `wait`: the child that adds to it
// every 20 ms has ended.
bool stops_growing(const std::string &path, milliseconds wait) {
  const auto until = steady_clock::now() + wait;
  std::size_t before = size_of(path);
  while (steady_clock::now() < until) {
    std::this_thread::sleep_for(milliseconds(200));
    const std::size_t now = size_of(path);
    if (now == before) {
      return true;
    }
    before = now;
  }
  return false;
}

TEST(RunTool, ChildGoesWithTheProcessThatRanIt) {
  TempDir dir;
  const std::string beats = dir.file("beats");
  std::string line = std::string("\"") + RUN_TOOL_HELPER + "\" \"" + SLEEPER +
                     "\" beat \"" + beats + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION helper{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, dir.path.c_str(), &startup, &helper))
      << "error " << GetLastError();
  const auto until = steady_clock::now() + std::chrono::seconds(10);
  while (size_of(beats) < 3 && steady_clock::now() < until) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  const bool started = size_of(beats) >= 3;
  TerminateProcess(helper.hProcess, 1);
  WaitForSingleObject(helper.hProcess, INFINITE);
  CloseHandle(helper.hThread);
  CloseHandle(helper.hProcess);
  ASSERT_TRUE(started) << "the helper's child never started";
  EXPECT_TRUE(stops_growing(beats, milliseconds(3000)))
      << "the child outlived the process that ran it";
}

}  // namespace
