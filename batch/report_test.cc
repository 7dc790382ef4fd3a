/*
 * Compares CSV cells, progress lines and summary lines with the exact text expected, so a change
 * of spacing, order or rounding fails here.
 */
#include "batch/report.h"

#include <gtest/gtest.h>

#include "batch/text_printing.h"

#include "batch/progress.h"

namespace {

TEST(CsvCell, QuotesWhatRfc4180AsksAndKeepsFormulasAsText) {
  const struct {
    const char *text;
    const char *cell;
  } cases[] = {
      {"plain.mid", "plain.mid"},
      {"a,b.mid", "\"a,b.mid\""},
      {"say \"hi\".mid", "\"say \"\"hi\"\".mid\""},
      {"two\nlines", "\"two\nlines\""},
      {"=HYPERLINK(1)", "'=HYPERLINK(1)"},
      {"+1.mid", "'+1.mid"},
      {"-x.mid", "'-x.mid"},
      {"@a", "'@a"},
      {"\tx", "'\tx"},
      {"=a,b", "\"'=a,b\""},
      {"", ""},
  };
  for (const auto &c : cases) {
    // The input is added to the failure message to show which row of the table broke.
    EXPECT_EQ(csv_cell(c.text), c.cell) << c.text;
  }
}

TEST(ProgressText, TellsFilesBytesRateTimeLeftAndFailures) {
  // With no bytes done after 0.1 seconds, rate and time left must be missing.
  EXPECT_EQ(progress_text({0, 20, 0, 3 << 20, 0, 0, 0.1}),
            "0/20 files  0.0/3.0 MiB");
  // 1 MiB in 2 seconds is 0.5 MiB/s, so the other 2 MiB need 4 seconds.
  EXPECT_EQ(progress_text({10, 20, 1 << 20, 3 << 20, 2, 1, 2.0}),
            "10/20 files  1.0/3.0 MiB  0.5 MiB/s  0:04 left  2 refused  "
            "1 failed");
  // 7200 MiB left at 1 MiB/s is 7200 seconds, enough to bring in the hours. The ull keeps the
  // shift from overflowing an int.
  EXPECT_EQ(progress_text({1, 2, 1 << 20, 7201ull << 20, 0, 0, 1.0}),
            "1/2 files  1.0/7201.0 MiB  1.0 MiB/s  2:00:00 left");
}

TEST(SummaryText, CountsEveryKindOfResult) {
  Tally tally;
  // The seven counts all differ, so two swapped fields would show.
  tally.expanded = 7;
  tally.refused = 1;
  tally.unreadable = 2;
  tally.unwritable = 3;
  tally.kept = 4;
  tally.cancelled = 5;
  tally.skipped = 6;
  tally.bytes = 1536 * 1024;
  EXPECT_EQ(summary_text(tally, 2.04, false),
            "7 expanded, 1 refused, 2 could not be read, 3 could not be "
            "written, 4 kept as they were, 5 cancelled, 6 skipped; 1.5 MiB "
            "in 2.0 s");
  EXPECT_TRUE(summary_text(Tally{}, 0, true)
                  .starts_with("checked, nothing written: 0 expanded, "));
}

}  // namespace
