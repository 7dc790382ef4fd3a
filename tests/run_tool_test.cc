// run_tool's limits on every platform, the Windows job's included: a
// program that hangs is killed at its time limit, whether or not it still
// holds its output, and one that spins is killed at its processor-time
// limit; what it printed is kept.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/bytes.h"
#include "tests/support/platform_facts.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch.h"

namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

struct HangCase {
  const char *name;
  std::vector<std::string> args;
};

void PrintTo(const HangCase &c, std::ostream *os) {
  *os << c.name;
}

class HangingProgram : public testing::TestWithParam<HangCase> {};

TEST_P(HangingProgram, IsKilledAtItsTimeLimit) {
  TempDir dir;
  const auto start = steady_clock::now();
  ToolLimits limits;
  limits.seconds = 2;
  const ToolRun run = run_target(SLEEPER, GetParam().args, dir.path, limits);
  EXPECT_EQ(run.status, kTimedOut);
  EXPECT_EQ(lines_of(run.out, kTextLineEnd),
            std::vector<std::string>{"started"});
  EXPECT_LT(steady_clock::now() - start, seconds(20));
}

INSTANTIATE_TEST_SUITE_P(RunToolEverywhere, HangingProgram,
                         testing::Values(HangCase{"WithItsOutputOpen", {}},
                                         HangCase{"AfterClosingItsOutput",
                                                  {"closed"}}),
                         [](const testing::TestParamInfo<HangCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(RunToolEverywhere, SpinningProgramIsKilledAtItsProcessorTimeLimit) {
  if (under_wine()) {
    GTEST_SKIP() << "Wine does not enforce a job's processor-time limit: a "
                    "child given 1 s spun on to its 60 s time limit; only "
                    "real Windows holds the limit, and "
                    "ProcessorLimitIsGivenInAJobsUnits the value it is given";
  }
  TempDir dir;
  ToolLimits limits;
  limits.seconds = 60;
  limits.processor_seconds = 1;
  const auto start = steady_clock::now();
  const ToolRun run = run_target(SLEEPER, {"spin", "2"}, dir.path, limits);
  EXPECT_EQ(run.status, kOutOfProcessorTime);
  EXPECT_EQ(lines_of(run.out, kTextLineEnd),
            std::vector<std::string>{"started"});
  EXPECT_LT(steady_clock::now() - start, seconds(30));
}

// The value a Windows job is given (run_tool_win32.cc), in 100 ns units:
// held in every build, Wine's too, though only real Windows enforces it.
TEST(RunToolEverywhere, ProcessorLimitIsGivenInAJobsUnits) {
  ToolLimits limits;
  limits.seconds = 60;
  EXPECT_EQ(limits.processor_limit_100ns(), 600000000LL);
  limits.processor_seconds = 1;
  EXPECT_EQ(limits.processor_limit_100ns(), 10000000LL);
}

}  // namespace
