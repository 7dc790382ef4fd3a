// Replays every file of the fuzz corpus through the same check as the
// fuzzer, as an ordinary test with any compiler.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/reference.h"
#include "tests/bytes.h"
#include "tests/scratch.h"
#include "tests/smf_bytes.h"
#include "tests/stdout_capture.h"

namespace {

TEST(FuzzCorpus, EveryInputCopiesAsTheReferenceSays) {
  int replayed = 0;
  for (const auto &entry :
       std::filesystem::directory_iterator(SMFEXPAND_CORPUS)) {
    const auto bytes = read_file(entry.path().string());
    ASSERT_TRUE(bytes.has_value()) << entry.path();
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes->data());
    // Only the copy's own diagnostics are captured: a failure message of
    // the test must still be seen.
    std::string problem;
    {
      StdoutCapture capture;
      problem = copy_and_check(data, bytes->size());
    }
    EXPECT_EQ(problem, "") << entry.path();
    ++replayed;
  }
  EXPECT_GT(replayed, 10);
}

// The reference itself must agree with cases worked out by hand.
TEST(FuzzReference, ExpandsRunningStatusAndStopsWhereTheCopierStops) {
  const std::string file =
      smf_header(1) + smf_track(hex("00 90 3C 40  60 3C 00  00 F8"));
  const auto *data = reinterpret_cast<const std::uint8_t *>(file.data());
  const Expected expected = expand_in_memory(data, file.size());
  EXPECT_EQ(expected.code, ERR_EVENT_TYPE);
  EXPECT_EQ(to_hex(expected.output),
            to_hex(smf_header(1) +
                   smf_track(hex("00 90 3C 40  60 90 3C 00  00 F8"), 9)));

  const std::string good = smf_header(1) + smf_track(hex("00 C0 01  00 02"));
  const Expected copied = expand_in_memory(
      reinterpret_cast<const std::uint8_t *>(good.data()), good.size());
  EXPECT_EQ(copied.code, RESULT_OK);
  EXPECT_EQ(to_hex(copied.output),
            to_hex(smf_header(1) + smf_track(hex("00 C0 01  00 C0 02"))));
}

}  // namespace
