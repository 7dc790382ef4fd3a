#include "batch/names.h"

#include <gtest/gtest.h>

#include "batch/text_printing.h"

namespace {

TEST(FoldedName, FoldsTheLettersOfLatinGreekAndCyrillic) {
  const struct {
    const char *name;
    const char *folded;
  } cases[] = {
      {"Song.MID", "song.mid"},
      {"\xC3\x89T\xC3\x89.mid", "\xC3\xA9t\xC3\xA9.mid"},  // ÉTÉ
      {"\xC5\xBD"
       "ELVA",
       "\xC5\xBE"
       "elva"},  // Ž
      {"\xC4\x80"
       "b",
       "\xC4\x81"
       "b"},                                     // Ā
      {"\xCE\xA3\xCE\x9F", "\xCF\x83\xCE\xBF"},  // ΣΟ
      {"\xD0\x9F\xD0\x81", "\xD0\xBF\xD1\x91"},  // ПЁ
      {"\xC5\xB8", "\xC3\xBF"},                  // Ÿ
      {"\xC3\x97", "\xC3\x97"},                  // ×
      {"\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8D",
       "\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8D"},
      {"a\xFF"
       "B",
       "a\xFF"
       "b"},  // not UTF-8: kept as it is
  };
  for (const auto &c : cases) {
    EXPECT_EQ(folded_name(c.name), c.folded) << c.name;
  }
}

TEST(ReportedName, ShowsWhatCouldDeceiveAndKeepsWhatScriptsNeed) {
  // A right-to-left override, a zero width space and a byte order mark
  // are shown; a joiner inside an emoji sequence and a non-joiner inside
  // a Persian word are kept; a tab is left to the CSV.
  EXPECT_EQ(reported_name("a\xE2\x80\xAE"
                          "dim.txt"),
            "a<U+202E>dim.txt");
  EXPECT_EQ(reported_name("\xE2\x80\x8B"
                          "x\xEF\xBB\xBF"),
            "<U+200B>x<U+FEFF>");
  const Text family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";
  EXPECT_EQ(reported_name(family), family);
  const Text persian = "\xD9\x85\xDB\x8C\xE2\x80\x8C\xD8\xAE";
  EXPECT_EQ(reported_name(persian), persian);
  EXPECT_EQ(reported_name("a\tb"), "a\tb");
  EXPECT_EQ(reported_name("bad\xC3("), "bad<0xC3>(");
  EXPECT_EQ(reported_name("\xED\xA0\x80"), "<0xED><0xA0><0x80>");
}

TEST(ShownName, ShowsControlsToo) {
  EXPECT_EQ(shown_name("a\nb\x1B[2J\x7F"), "a<U+000A>b<U+001B>[2J<U+007F>");
  EXPECT_EQ(shown_name("\xC2\x85"), "<U+0085>");
}

}  // namespace
