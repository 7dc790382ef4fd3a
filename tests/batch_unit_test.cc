// The batch program's finder of outputs named twice, and its names as the
// report and the terminal show them, on folders laid out for real.
#include <gtest/gtest.h>

#include "batch/catalog.h"
#include "batch/names.h"
#include "batch/plan.h"
#include "tests/batch_harness.h"
#include "tests/support/scratch.h"

namespace {

// Builds small folder trees in a scratch directory, makes a Catalog of two source folders and
// checks the lines find_twins gives for it, with and without case folding. Each test puts its
// files in place first, then calls catalog_of, then twins_of. The name checks need no folders: a
// table holds each name beside the text expected from reported_name and from shown_name. Strings
// cross to and from Text by pointer and length, so control characters and broken bytes arrive
// unchanged.
Text text(const std::string &s) {
  return Text(s.data(), s.size());
}

std::string string(const Text &t) {
  return std::string(t.data(), t.size());
}

// The catalog of the two folders, as the program makes it.
Catalog catalog_of(const std::string &a, const std::string &b) {
  Catalog catalog;
  Text error;
  List<Text> sources;
  sources.push_back(text(a));
  sources.push_back(text(b));
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
  // Catalog cannot do. After a failure the test therefore goes on with whatever catalog holds.
  EXPECT_TRUE(catalog_sources(sources, "", catalog, error)) << string(error);
  return catalog;
}

std::vector<std::string> twins_of(const Catalog &catalog, bool folds) {
  std::vector<std::string> twins;
  for (const Text &line : find_twins(catalog, folds)) {
    twins.push_back(string(line));
  }
  return twins;
}

struct Pair {
  std::string first;
  std::string second;
};

// Each pair differs in case alone, in the alphabets that fold simply.
const std::vector<Pair> kCaseTwins = {
    {"Song.mid", "song.MID"},
    {u8"\u00c4rger.mid", u8"\u00e4RGER.mid"},
    {u8"\u041f\u0435\u0441\u043d\u044f.mid",
     u8"\u043f\u0415\u0421\u041d\u042f.mid"},
    {u8"\u03a9\u03b4\u03ae.mid", u8"\u03c9\u0394\u03ae.mid"},
    {u8"\u0100dam.mid", u8"\u0101dam.mid"},
};

TEST(TwinFinder, CaseTwinsOnlyWhereTheFileSystemFoldsCase) {
  TempDir dir;
  // The two spellings go under different parents, a and b, so both can exist even on a disk that
  // folds case. Both sources end in lib, so their outputs meet there.
  for (const Pair &pair : kCaseTwins) {
    put_file(dir.path, "a/lib/" + pair.first, "");
    put_file(dir.path, "b/lib/" + pair.second, "");
  }
  // A file without a partner: the exact comparison below fails if it is reported.
  put_file(dir.path, "b/lib/Other.mid", "");
  const Catalog catalog = catalog_of(dir.file("a/lib"), dir.file("b/lib"));
  EXPECT_EQ(twins_of(catalog, false), std::vector<std::string>{});
  std::vector<std::string> expected;
  for (const Pair &pair : kCaseTwins) {
    // The output is named in the second source's spelling: Song.mid and song.MID are told as
    // lib/song.MID.
    expected.push_back("two files would be written to one output, lib/" +
                       pair.second + ": " + dir.file("a/lib/" + pair.first) +
                       " and " + dir.file("b/lib/" + pair.second));
  }
  std::vector<std::string> found = twins_of(catalog, true);
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

TEST(TwinFinder, ManyTwinsToldInPart) {
  TempDir dir;
  for (int i = 0; i < 14; ++i) {
    put_file(dir.path, "a/lib/" + std::to_string(i) + ".mid", "");
    put_file(dir.path, "b/lib/" + std::to_string(i) + ".mid", "");
  }
  const Catalog catalog = catalog_of(dir.file("a/lib"), dir.file("b/lib"));
  const std::vector<std::string> twins = twins_of(catalog, false);
  // Ten pairs are told in full and one line counts the rest: 14 - 10 = 4.
  ASSERT_EQ(twins.size(), 11u);
  EXPECT_EQ(twins.back(), "and 4 more such pairs");
}

struct NameCase {
  std::string name;
  std::string reported;
  std::string shown;
};

TEST(ReportedNames, ControlsAndBytesWrittenOut) {
  const std::vector<NameCase> cases = {
      {"plain.mid", "plain.mid", "plain.mid"},
      {u8"a\u202Eb.mid", "a<U+202E>b.mid", "a<U+202E>b.mid"},
      {u8"x\u2066y\u2069.mid", "x<U+2066>y<U+2069>.mid",
       "x<U+2066>y<U+2069>.mid"},
      {u8"\u200Bhidden\uFEFF.mid", "<U+200B>hidden<U+FEFF>.mid",
       "<U+200B>hidden<U+FEFF>.mid"},
      {u8"\u0645\u06cc\u200c\u062e.mid", u8"\u0645\u06cc\u200c\u062e.mid",
       u8"\u0645\u06cc\u200c\u062e.mid"},
      {"line\nbreak.mid", "line\nbreak.mid", "line<U+000A>break.mid"},
      {"tab\t.mid", "tab\t.mid", "tab<U+0009>.mid"},
      {"bad\xFF.mid", "bad<0xFF>.mid", "bad<0xFF>.mid"},
      {u8"\u6625.mid", u8"\u6625.mid", u8"\u6625.mid"},
  };
  for (const NameCase &c : cases) {
    // Both checks print c.shown on failure, since it has the control characters written out.
    EXPECT_EQ(string(reported_name(text(c.name))), c.reported) << c.shown;
    EXPECT_EQ(string(shown_name(text(c.name))), c.shown) << c.shown;
  }
}

}  // namespace
