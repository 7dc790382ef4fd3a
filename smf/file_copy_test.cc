/*
 * Checks the big-endian field copy and the header's track count, comparing the output with the
 * input bytes each time.
 */
#include <gtest/gtest.h>

#include "smf/operations.h"
#include "tests/support/bytes.h"
#include "tests/support/fake_file.h"
#include "tests/support/smf_bytes.h"

namespace {

TEST(CopyField, AssemblesBigEndianAndCopiesEachByte) {
  FakeFile source{hex("80 01 02 03 04 05")};
  FakeFile dest;
  std::FILE *in = open_fake(source, "rb");
  std::FILE *out = open_fake(dest, "wb");
  // A nonzero start shows that copy_field clears the old value before assembling the new one.
  std::uint32_t value = 0xDEAD;
  EXPECT_EQ(copy_field(2, in, out, value), RESULT_OK);
  EXPECT_EQ(value, 0x8001u);
  EXPECT_EQ(copy_field(4, in, out, value), RESULT_OK);
  EXPECT_EQ(value, 0x02030405u);
  // Closing flushes buffered output, so dest.data is compared only after this.
  std::fclose(in);
  std::fclose(out);
  EXPECT_EQ(to_hex(dest.data), "80 01 02 03 04 05");
}

class CopyHeaderTrackCount : public testing::TestWithParam<int> {};

TEST_P(CopyHeaderTrackCount, ReturnsDeclaredCountUnsigned) {
  const std::string header = smf_header(GetParam());
  FakeFile source{header};
  FakeFile dest;
  std::FILE *in = open_fake(source, "rb");
  std::FILE *out = open_fake(dest, "wb");
  EXPECT_EQ(copy_header(in, out), GetParam());
  std::fclose(in);
  std::fclose(out);
  EXPECT_EQ(dest.data, header);
}

// 256 would expose swapped bytes, and 32768 and 65535 a count treated as a signed 16-bit number.
INSTANTIATE_TEST_SUITE_P(Counts, CopyHeaderTrackCount,
                         testing::Values(0, 1, 255, 256, 32768, 65535));

}  // namespace
