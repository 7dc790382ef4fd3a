// A track whose expansion passes 2^32 - 1 bytes is refused, not written
// with a wrapped length. The 3 GiB source is streamed from a generator
// through a pipe into /dev/null, never to disk.
#include <gtest/gtest.h>

#include "tests/support/bytes.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch.h"

namespace {

// Both ends of the pipe die with the shell, which dies with the test.
const std::string kDiesWithParent = "setpriv --pdeathsig KILL ";

TEST(TrackOverflow, ExpansionPastFourGibibytesIsRefused) {
  TempDir dir;
  const std::string pipeline =
      kDiesWithParent + target_command(OVERFLOW_SOURCE) + " | " +
      kDiesWithParent + target_command(SMFEXPAND_BINARY) +
      " /dev/stdin /dev/null";
  const ToolRun run =
      run_tool("/bin/sh", {"-c", pipeline}, dir.path,
               {150 * SMFEXPAND_TEST_SLOWDOWN, kDefaultFileBytes});
  EXPECT_EQ(lines_of(run.out),
            (std::vector<std::string>{"error: track data overflow",
                                      "error: failed to output track 0"}));
  EXPECT_EQ(run.status, -13 & 0xFF);
  EXPECT_EQ(run.err, "");
}

}  // namespace
