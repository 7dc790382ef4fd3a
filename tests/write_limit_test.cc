// A write that fails part-way through DEST, on every platform: this suite
// runs with a limit on the size of the files it and its children may write
// (SMFEXPAND_WRITE_LIMIT bytes), which fails a write as a full disk does.
// SOURCE fits under the limit and its expansion does not; the limit falls
// inside the second stream buffer's worth of DEST, so a write fails in the
// middle of the body, not only when the track's length is patched.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/bytes.h"
#include "tests/support/end_to_end_cases.h"
#include "tests/support/platform_facts.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch.h"
#include "tests/support/smf_bytes.h"

namespace {

constexpr int kNotes = 150000;  // 3 bytes each in SOURCE, 4 in DEST

TEST(WriteLimit, FailedWriteIsReportedAndDestKeepsWhatWasWritten) {
  const char *limit_text = std::getenv("SMFEXPAND_WRITE_LIMIT");
  if (limit_text == nullptr) {
    GTEST_SKIP() << "run by the write_limit test, which sets the limit";
  }
  const std::size_t limit = std::strtoul(limit_text, nullptr, 10);
  const std::string source = smf_header(1) + smf_track(notes(kNotes, true));
  // The length field is patched only after the body, so it still holds
  // SOURCE's length.
  const std::string expanded =
      smf_header(1) +
      smf_track(notes(kNotes, false), static_cast<long>(source.size() - 22));
  ASSERT_LT(source.size(), limit);
  ASSERT_GT(expanded.size(), limit);

  TempDir dir;
  write_file(dir.file("in.mid"), source);
  ASSERT_EQ(read_file(dir.file("in.mid")), source);
  const ToolRun run =
      run_target(SMFEXPAND_BINARY, {"in.mid", "out.mid"}, dir.path);
  // The stream buffer fills and is written out as a whole, so the write
  // that fails is the one of the byte after a full buffer: here a data
  // byte of a note.
  std::vector<std::string> lines = {"error: fputc failure",
                                    "error: failed to output MIDI message",
                                    "error: failed to output channel message",
                                    "error: failed to output MIDI message",
                                    "error: failed to output event",
                                    "error: failed to output track 0"};
  if (!kPosix) {
    // glibc drops the bytes it could not write; msvcrt keeps them and
    // fails again when the file is closed. The copy's code still wins.
    lines.push_back("error: failed to close output file");
  }
  EXPECT_EQ(lines_of(run.out, kTextLineEnd), lines);
  EXPECT_EQ(run.status, exit_status_for(-9));
  EXPECT_EQ(run.err, "");
  const auto dest = read_file(dir.file("out.mid"));
  ASSERT_TRUE(dest.has_value());
  EXPECT_EQ(dest->size(), limit);
  EXPECT_TRUE(*dest == expanded.substr(0, dest->size()))
      << "DEST is not the expansion as far as it was written";
}

}  // namespace
