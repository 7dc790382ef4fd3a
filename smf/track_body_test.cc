/*
 * Runs copy_varlen and copy_bytes on fake streams and checks the code returned, the bytes that
 * reached the output, the lines reported and the counters in TrackState. Each test hands its
 * copier to run_body, which starts a fresh state, and compares the BodyRun it gets back with what
 * a table row or the test itself expects. Several inputs carry spare bytes at the end, to show
 * where the copier stops reading.
 */
#include <gtest/gtest.h>

#include "smf/operations.h"
#include "tests/support/bytes.h"
#include "tests/support/run_on_fakes.h"

namespace {

struct BodyRun {
  ResultCode code;
  std::string output;
  std::vector<std::string> lines;
  TrackState state;
};

template <typename Copy>
BodyRun run_body(const std::string &input, Copy copy) {
  FakeFile source{input};
  FakeFile dest;
  // The counters start at zero, so afterwards they equal the bytes moved; the non-zero status lets
  // a test see whether the copier disturbed it.
  TrackState state{0x90, 0, 0};
  const Outcome outcome = run_on_fakes(
      source, dest,
      [&](std::FILE *in, std::FILE *out) { return copy(in, out, state); });
  return {outcome.code, dest.data, outcome.lines, state};
}

struct VarlenCase {
  const char *input;
  ResultCode code;
  const char *output;
  // Expected in both counters, as these rows fail only on reading or on length, after each byte
  // read was written.
  std::uint32_t counted;
  std::vector<std::string> lines;
};

void PrintTo(const VarlenCase &c, std::ostream *os) {
  *os << c.input;
}

class CopyVarlen : public testing::TestWithParam<VarlenCase> {};

TEST_P(CopyVarlen, DecodesCopiesAndCounts) {
  const VarlenCase &c = GetParam();
  const BodyRun run = run_body(hex(c.input), copy_varlen);
  EXPECT_EQ(run.code, c.code);
  EXPECT_EQ(to_hex(run.output), to_hex(hex(c.output)));
  EXPECT_EQ(run.state.bytes_read, c.counted);
  EXPECT_EQ(run.state.bytes_written, c.counted);
  EXPECT_EQ(run.lines, c.lines);
  EXPECT_EQ(run.state.running_status, 0x90);
}

// Each byte adds 7 bits: C0 80 00 gives 0x40 shifted left by 14, or 0x100000. The padded zero 80
// 00 is accepted and copied as it stands. A fourth byte with its top bit set is an error, yet all
// four are already written.
INSTANTIATE_TEST_SUITE_P(
    Quantities, CopyVarlen,
    testing::Values(
        VarlenCase{"00 55", 0, "00", 1, {}}, VarlenCase{"7F", 127, "7F", 1, {}},
        VarlenCase{"81 00 55", 128, "81 00", 2, {}},
        VarlenCase{"C0 80 00", 0x100000, "C0 80 00", 3, {}},
        VarlenCase{"FF FF FF 7F 55", 0x0FFFFFFF, "FF FF FF 7F", 4, {}},
        VarlenCase{"80 00", 0, "80 00", 2, {}},
        VarlenCase{"80 80 80 80 00",
                   ERR_VARLEN,
                   "80 80 80 80",
                   4,
                   {"error: illegal length format"}},
        VarlenCase{"", ERR_READ, "", 0, {"error: fgetc failure"}},
        VarlenCase{"81 82", ERR_READ, "81 82", 2, {"error: fgetc failure"}}));

struct BytesCase {
  std::uint32_t count;
  const char *input;
  ResultCode code;
  const char *output;
  std::vector<std::string> lines;
};

void PrintTo(const BytesCase &c, std::ostream *os) {
  *os << c.input;
}

class CopyBytes : public testing::TestWithParam<BytesCase> {};

TEST_P(CopyBytes, CopiesUnexaminedAndCounts) {
  const BytesCase &c = GetParam();
  const BodyRun run =
      run_body(hex(c.input), [&](std::FILE *in, std::FILE *out, TrackState &s) {
        return copy_bytes(c.count, in, out, s);
      });
  const std::string expected = hex(c.output);
  EXPECT_EQ(run.code, c.code);
  EXPECT_EQ(to_hex(run.output), to_hex(expected));
  // The expected output also gives the counts, even when the input ends early.
  EXPECT_EQ(run.state.bytes_read, expected.size());
  EXPECT_EQ(run.state.bytes_written, expected.size());
  EXPECT_EQ(run.lines, c.lines);
}

// A count of zero reads nothing, so even an empty input succeeds.
INSTANTIATE_TEST_SUITE_P(
    Runs, CopyBytes,
    testing::Values(
        BytesCase{0, "12", RESULT_OK, "", {}},
        BytesCase{0, "", RESULT_OK, "", {}},
        BytesCase{3, "90 FF 00 77", RESULT_OK, "90 FF 00", {}},
        BytesCase{4, "01 02", ERR_READ, "01 02", {"error: fgetc failure"}}));

// From 0xFFFFFFFE and 0xFFFFFFFF, three more bytes give 1 and 2.
TEST(CopyBytes, CountersWrapModulo2To32) {
  const BodyRun run = run_body(
      hex("01 02 03"), [](std::FILE *in, std::FILE *out, TrackState &s) {
        s.bytes_read = 0xFFFFFFFE;
        s.bytes_written = 0xFFFFFFFF;
        return copy_bytes(3, in, out, s);
      });
  EXPECT_EQ(run.code, RESULT_OK);
  EXPECT_EQ(run.state.bytes_read, 1u);
  EXPECT_EQ(run.state.bytes_written, 2u);
}

}  // namespace
