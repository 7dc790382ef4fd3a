// run_tool's time limit on every platform, the Windows job's included: a
// program that hangs is killed, and what it printed is kept.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/bytes.h"
#include "tests/platform_facts.h"
#include "tests/run_tool.h"
#include "tests/scratch.h"

namespace {

TEST(RunToolEverywhere, HangingProgramIsKilledAtItsTimeLimit) {
  TempDir dir;
  const auto start = std::chrono::steady_clock::now();
  const ToolRun run = run_target(SLEEPER, {}, dir.path, {2, kDefaultFileBytes});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, kTimedOut);
  EXPECT_EQ(lines_of(run.out, kTextLineEnd),
            std::vector<std::string>{"started"});
  EXPECT_LT(took, std::chrono::seconds(20));
}

}  // namespace
