// Replays the fuzzer's seeds (the whole-file fixtures) and every input
// kept in fuzz/regressions through the same check as the fuzzer, as an
// ordinary test with any compiler.
#include <gtest/gtest.h>

#include <filesystem>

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

// Each input kept is named in the folder's README for the fault it caught.
TEST(FuzzRegressions, EveryInputCopiesAsTheReferenceSaysAndIsExplained) {
  const std::string readme =
      read_file(std::string(SMFEXPAND_FUZZ_DIR) + "/README.md").value_or("");
  ASSERT_NE(readme.find("## Regressions"), std::string::npos);
  const std::filesystem::path fuzz =
      std::filesystem::u8path(SMFEXPAND_FUZZ_DIR);
  EXPECT_FALSE(std::filesystem::exists(fuzz / "corpus"))
      << "a grown corpus stays in the build tree, not in fuzz/";
  const std::filesystem::path folder = fuzz / "regressions";
  if (!std::filesystem::exists(folder)) {
    return;  // none yet: the README says so
  }
  for (const auto &entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(readme.find("`" + name + "`"), std::string::npos)
        << name << " is not explained in fuzz/README.md";
    const auto bytes = read_file(entry.path().string());
    ASSERT_TRUE(bytes.has_value()) << name;
    EXPECT_EQ(check(*bytes), "") << name;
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
