/*
 * Checks the parser through the options and the Request it returns, with no file or folder
 * touched. Each test starts from fresh Options, because parsing writes into what it is given and
 * would carry earlier values over.
 */
#include "batch/options.h"

#include <gtest/gtest.h>

#include "batch/text_printing.h"

namespace {

// Lets a test write its arguments as a braced list, without the program name.
Request parse(List<Text> args, Options &options, Text &error) {
  return parse_options(args, options, error);
}

TEST(ParseOptions, TakesTheLastOperandAsDestDir) {
  Options options;
  Text error;
  ASSERT_EQ(
      parse({"--jobs", "3", "a", "--report=r.csv", "b", "out"}, options, error),
      Request::kRun);
  EXPECT_EQ(options.jobs, 3);
  EXPECT_EQ(options.report, "r.csv");
  EXPECT_EQ(options.sources, (List<Text>{"a", "b"}));
  EXPECT_EQ(options.dest, "out");
  EXPECT_FALSE(options.check);
}

TEST(ParseOptions, CheckHasNoDestDir) {
  Options options;
  Text error;
  ASSERT_EQ(parse({"--check", "a", "b"}, options, error), Request::kRun);
  EXPECT_EQ(options.sources, (List<Text>{"a", "b"}));
  EXPECT_EQ(options.dest, "");
}

TEST(ParseOptions, AfterTwoDashesEverythingIsAName) {
  Options options;
  Text error;
  // "--help" and "-x" would each end the parse early if the "--" before them had no effect.
  ASSERT_EQ(parse({"--", "--help", "-x"}, options, error), Request::kRun);
  EXPECT_EQ(options.sources, (List<Text>{"--help"}));
  EXPECT_EQ(options.dest, "-x");
}

TEST(ParseOptions, HelpAndVersionWinOverTheRest) {
  Options options;
  Text error;
  EXPECT_EQ(parse({"a", "--help"}, options, error), Request::kHelp);
  // The unknown option comes second, so parsing has ended before it is reached.
  EXPECT_EQ(parse({"--version", "--nonsense"}, options, error),
            Request::kVersion);
}

// The two numbers, 0 and 257, lie just outside the accepted range. A trailing "--jobs" has no
// value at all, while "--jobs=" has an empty one; they fail by different paths.
TEST(ParseOptions, RefusesWhatCannotRun) {
  const List<List<Text>> wrong = {
      {},
      {"only-one"},
      {"--check"},
      {"--jobs", "0", "a", "b"},
      {"--jobs", "257", "a", "b"},
      {"--jobs", "x", "a", "b"},
      {"--jobs=", "a", "b"},
      {"a", "b", "--jobs"},
      {"--report", "", "a", "b"},
      {"--check", "--overwrite", "a"},
      {"--frobnicate", "a", "b"},
      {"", "b"},
      {"a", ""},
  };
  for (const auto &args : wrong) {
    Options options;
    Text error;
    EXPECT_EQ(parse(args, options, error), Request::kUsageError)
        << ::testing::PrintToString(args);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
