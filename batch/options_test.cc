#include "batch/options.h"

#include <gtest/gtest.h>

namespace {

Request parse(std::vector<std::string> args, Options &options,
              std::string &error) {
  return parse_options(args, options, error);
}

TEST(ParseOptions, TakesTheLastOperandAsDestDir) {
  Options options;
  std::string error;
  ASSERT_EQ(
      parse({"--jobs", "3", "a", "--report=r.csv", "b", "out"}, options, error),
      Request::kRun);
  EXPECT_EQ(options.jobs, 3);
  EXPECT_EQ(options.report, "r.csv");
  EXPECT_EQ(options.sources, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(options.dest, "out");
  EXPECT_FALSE(options.check);
}

TEST(ParseOptions, CheckHasNoDestDir) {
  Options options;
  std::string error;
  ASSERT_EQ(parse({"--check", "a", "b"}, options, error), Request::kRun);
  EXPECT_EQ(options.sources, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(options.dest, "");
}

TEST(ParseOptions, AfterTwoDashesEverythingIsAName) {
  Options options;
  std::string error;
  ASSERT_EQ(parse({"--", "--help", "-x"}, options, error), Request::kRun);
  EXPECT_EQ(options.sources, (std::vector<std::string>{"--help"}));
  EXPECT_EQ(options.dest, "-x");
}

TEST(ParseOptions, HelpAndVersionWinOverTheRest) {
  Options options;
  std::string error;
  EXPECT_EQ(parse({"a", "--help"}, options, error), Request::kHelp);
  EXPECT_EQ(parse({"--version", "--nonsense"}, options, error),
            Request::kVersion);
}

TEST(ParseOptions, RefusesWhatCannotRun) {
  const std::vector<std::vector<std::string>> wrong = {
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
    std::string error;
    EXPECT_EQ(parse(args, options, error), Request::kUsageError)
        << ::testing::PrintToString(args);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
