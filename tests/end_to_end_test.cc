// Runs the built smfexpand in a scratch folder and compares, for each case,
// standard output line by line, the exit status, and DEST byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/bytes.h"
#include "tests/support/end_to_end_cases.h"
#include "tests/support/platform_facts.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

// The largest file the case may write: a little more than it needs.
unsigned long file_bytes_needed(const Case &c) {
  std::size_t largest = 0;
  for (const auto *bytes : {&c.source, &c.expected, &c.old_dest}) {
    largest = std::max(largest, bytes->value_or("").size());
  }
  return static_cast<unsigned long>(largest) + 4096;
}

class EndToEnd : public testing::TestWithParam<Case> {};

TEST_P(EndToEnd, OutputStatusAndDest) {
  const Case &c = GetParam();
  TempDir dir;
  const CaseLinks links = lay_out_case(c, dir.path);
  if (c.source) {
    ASSERT_TRUE(links.hard) << "no hard link to SOURCE";
    ASSERT_TRUE(links.symbolic || !kPosix) << "no symbolic link to SOURCE";
  }

  const ToolRun run = run_target(SMFEXPAND_BINARY, c.args, dir.path,
                                 {kChildSeconds, file_bytes_needed(c)});

  EXPECT_EQ(lines_of(run.out, kTextLineEnd), c.lines);
  EXPECT_EQ(run.status, exit_status_for(c.code));
  EXPECT_EQ(run.err, "");
  const auto checked = read_file(dir.file(c.checked));
  ASSERT_EQ(checked.has_value(), c.expected.has_value()) << c.checked;
  if (checked) {
    EXPECT_EQ(to_hex(*checked), to_hex(*c.expected));
  }
}

std::string case_name(const testing::TestParamInfo<Case> &info) {
  return info.param.name;
}

// The example shipped for the README: six events gain their status byte.
TEST(Example, ExpandsToTheShippedExpansion) {
  TempDir dir;
  const std::string examples = SMFEXPAND_EXAMPLES;
  const ToolRun run =
      run_target(SMFEXPAND_BINARY,
                 {examples + "/scale.mid", dir.file("out.mid")}, dir.path);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);
  const auto source = read_file(examples + "/scale.mid");
  const auto expected = read_file(examples + "/scale-expanded.mid");
  ASSERT_TRUE(source && expected);
  EXPECT_EQ(expected->size(), source->size() + 6);
  EXPECT_EQ(read_file(dir.file("out.mid")), expected);
}

// Deep music folders pass Windows' old limit of 260 characters to a path;
// the Windows program declares itself long-path aware in its manifest.
// (Wine does not keep to the limit, so there this shows the names pass
// whole; the declaration itself is checked in the built program.)
TEST(LongPaths, SourceAndDestPastTwoHundredSixtyCharacters) {
  TempDir dir;
  std::string folder = dir.path;
  for (const char *name : {"Folk and Traditional Music of Europe and Beyond",
                           "Collected Ballads Reels Jigs and Hornpipes 1970",
                           "Arranged for General MIDI Players and Keyboards",
                           "Transcribed by Hand from the Original Recordings",
                           "Second Edition with Corrections and New Tunes"}) {
    folder += "/";
    folder += name;
    fs::create_directory(fs::u8path(folder));
  }
  const std::string source = folder + "/The Long Road Home (slow air).mid";
  const std::string dest =
      folder + "/The Long Road Home (slow air) expanded.mid";
  ASSERT_GT(source.size(), 300u);
  write_file(source, kExample);
  const ToolRun run = run_target(SMFEXPAND_BINARY, {source, dest}, dir.path);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(dest), kExampleExpanded);
}

INSTANTIATE_TEST_SUITE_P(FrontEnd, EndToEnd,
                         testing::ValuesIn(front_end_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Header, EndToEnd, testing::ValuesIn(header_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Tracks, EndToEnd, testing::ValuesIn(track_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(ThisPlatform, EndToEnd,
                         testing::ValuesIn(platform_only_cases()), case_name);
// Said once in a run that leaves them out, so not silently.
TEST(PosixOnly, RunWhereThereIsPosix) {
  const std::string left_out = SMFEXPAND_POSIX_CASES;
  if (!left_out.empty()) {
    GTEST_SKIP() << left_out << " need POSIX";
  }
  EXPECT_TRUE(kPosix);
  EXPECT_FALSE(platform_only_cases().empty());
}

}  // namespace
