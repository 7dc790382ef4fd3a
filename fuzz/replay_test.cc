// Replays the fuzzer's seeds (the whole-file fixtures), its corpus
// (fuzz/corpus) and every input kept in fuzz/regressions through the same
// check as the fuzzer, as an ordinary test with any compiler.
#include <gtest/gtest.h>

#include "fuzz/kept_inputs.h"
#include "fuzz/reference.h"
#include "tests/support/bytes.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch.h"
#include "tests/support/smf_bytes.h"
#include "tests/support/stdout_capture.h"

namespace {

// What the copy of `bytes` gets wrong against the reference ("" if
// nothing). Only the copy's own diagnostics are captured: a failure
// message of the test must still be seen.
std::string check(const std::string &bytes) {
  StdoutCapture capture;
  return copy_and_check(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                        bytes.size());
}

TEST(FuzzSeeds, EveryFixtureCopiesAsTheReferenceSays) {
  const std::vector<Fixture> seeds =
      whole_file_fixtures(SMFEXPAND_EXAMPLES, 12);
  for (const Fixture &seed : seeds) {
    EXPECT_EQ(check(seed.bytes), "") << seed.name;
  }
  EXPECT_GT(seeds.size(), 40u);
}

// The corpus grown from the seeds and minimised (fuzz/README.md): every
// input copies as the reference says.
TEST(FuzzCorpus, EveryInputCopiesAsTheReferenceSays) {
  const KeptInputs corpus =
      kept_inputs(std::string(SMFEXPAND_FUZZ_DIR) + "/corpus");
  EXPECT_EQ(corpus.unreadable, std::vector<std::string>{});
  for (const KeptInput &input : corpus.inputs) {
    EXPECT_EQ(check(input.bytes), "") << input.name;
  }
  EXPECT_GT(corpus.inputs.size(), 100u) << "fuzz/corpus is missing";
}

// Each input kept is named in the folder's README for the fault it caught.
TEST(FuzzRegressions, EveryInputCopiesAsTheReferenceSaysAndIsExplained) {
  const std::string readme =
      read_file(std::string(SMFEXPAND_FUZZ_DIR) + "/README.md").value_or("");
  ASSERT_NE(readme.find("## Regressions"), std::string::npos);
  const KeptInputs regressions =
      kept_inputs(std::string(SMFEXPAND_FUZZ_DIR) + "/regressions");
  EXPECT_EQ(regressions.unreadable, std::vector<std::string>{});
  for (const KeptInput &input : regressions.inputs) {
    EXPECT_NE(readme.find("`" + input.name + "`"), std::string::npos)
        << input.name << " is not explained in fuzz/README.md";
    EXPECT_EQ(check(input.bytes), "") << input.name;
  }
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
