/*
 * Runs copy_track on whole track chunks held in fake streams and checks the code, the output bytes
 * and the stack of error lines, innermost first. Most inputs come from one table of hex strings,
 * run through run_copy_track; separate tests cover how far the input is read and the byte order of
 * write_be32. In the rows that fail after the length field was copied, the expected output still
 * holds the declared length, since the field is patched only after the body has been copied and
 * checked.
 */
#include <gtest/gtest.h>

#include "smf/operations.h"
#include "tests/support/bytes.h"
#include "tests/support/run_on_fakes.h"

namespace {

struct TrackRun {
  ResultCode code;
  std::string output;
  std::vector<std::string> lines;
  // Taken from the source fake once the run is over, so it counts what was read from the stream,
  // not what the copier's own counters say.
  long input_consumed;
};

TrackRun run_copy_track(const std::string &input) {
  FakeFile source{input};
  FakeFile dest;
  const Outcome outcome = run_on_fakes(source, dest, copy_track);
  return {outcome.code, dest.data, outcome.lines, source.bytes_read};
}

struct TrackCase {
  const char *name;
  const char *input;
  ResultCode code;
  const char *output;
  std::vector<std::string> lines;
};

void PrintTo(const TrackCase &c, std::ostream *os) {
  *os << c.name;
}

class CopyTrack : public testing::TestWithParam<TrackCase> {};

TEST_P(CopyTrack, CopiesBodyAndPatchesLength) {
  const TrackCase &c = GetParam();
  const TrackRun run = run_copy_track(hex(c.input));
  EXPECT_EQ(run.code, c.code);
  // Passing the expected text through hex and back evens out its spacing, so the rows may set
  // events apart with double spaces.
  EXPECT_EQ(to_hex(run.output), to_hex(hex(c.output)));
  EXPECT_EQ(run.lines, c.lines);
}

// RunningStatusExpanded declares 0x0B bytes; its second event gains the status 90, so the field is
// patched to 0x0C. The declared length alone ends a track, not the FF 2F event. A length that ends
// inside an event does not cut it: with 2 declared, the four-byte event is copied whole, and the
// mismatch of 4 against 2 is then reported. The chunk id is copied before it is compared, so a
// wrong one still reaches the output.
INSTANTIATE_TEST_SUITE_P(
    Tracks, CopyTrack,
    testing::Values(
        TrackCase{"RunningStatusExpanded",
                  "4D 54 72 6B 00 00 00 0B  00 90 3C 40  60 3C 00  00 FF 2F 00",
                  RESULT_OK,
                  "4D 54 72 6B 00 00 00 0C  00 90 3C 40  60 90 3C 00  00 FF 2F "
                  "00",
                  {}},
        TrackCase{
            "EveryEventExpanded",
            "4D 54 72 6B 00 00 00 09  00 C0 01  00 02  00 03  00 04",
            RESULT_OK,
            "4D 54 72 6B 00 00 00 0C  00 C0 01  00 C0 02  00 C0 03  00 C0 "
            "04",
            {}},
        TrackCase{"EmptyBody",
                  "4D 54 72 6B 00 00 00 00  00 90",
                  RESULT_OK,
                  "4D 54 72 6B 00 00 00 00",
                  {}},
        TrackCase{"NoEndOfTrackNeeded",
                  "4D 54 72 6B 00 00 00 03  00 C0 05",
                  RESULT_OK,
                  "4D 54 72 6B 00 00 00 03  00 C0 05",
                  {}},
        TrackCase{"EventsAfterEndOfTrackCopied",
                  "4D 54 72 6B 00 00 00 07  00 FF 2F 00  00 C0 05",
                  RESULT_OK,
                  "4D 54 72 6B 00 00 00 07  00 FF 2F 00  00 C0 05",
                  {}},
        TrackCase{"OtherChunkId",
                  "4D 54 68 64 00 00 00 00",
                  ERR_TRACK_ID,
                  "4D 54 68 64",
                  {"error: unsupported track format"}},
        TrackCase{"IdCutShort",
                  "4D 54",
                  ERR_READ,
                  "4D 54",
                  {"error: failed to fgetc", "error: failed to output MTrk"}},
        TrackCase{
            "LengthCutShort",
            "4D 54 72 6B 00 00",
            ERR_READ,
            "4D 54 72 6B 00 00",
            {"error: failed to fgetc", "error: failed to get track size"}},
        TrackCase{"LengthEndsInsideEvent",
                  "4D 54 72 6B 00 00 00 02  00 90 3C 40  00",
                  ERR_TRACK_SIZE,
                  "4D 54 72 6B 00 00 00 02  00 90 3C 40",
                  {"error: invalid track size"}},
        TrackCase{"LengthBeyondInput",
                  "4D 54 72 6B 00 00 00 08  00 90 3C 40",
                  ERR_READ,
                  "4D 54 72 6B 00 00 00 08  00 90 3C 40",
                  {"error: fgetc failure", "error: failed to output time"}},
        TrackCase{
            "DeltaTimeTooLong",
            "4D 54 72 6B 00 00 00 08  FF FF FF FF 00 C0 01",
            ERR_VARLEN,
            "4D 54 72 6B 00 00 00 08  FF FF FF FF",
            {"error: illegal length format", "error: failed to output time"}},
        TrackCase{"RunningStatusFirst",
                  "4D 54 72 6B 00 00 00 03  00 3C 40",
                  ERR_RUNNING_STATUS,
                  "4D 54 72 6B 00 00 00 03  00",
                  {"error: invalid running status",
                   "error: failed to output MIDI event",
                   "error: failed to output event"}}),
    [](const testing::TestParamInfo<TrackCase> &info) {
      // GoogleTest builds the test's name from this, so each name must be unique in the table and
      // hold only letters, digits or underscores.
      return std::string(info.param.name);
    });

TEST(CopyTrack, ReadsNothingPastTheDeclaredEnd) {
  const TrackRun run =
      run_copy_track(hex("4D 54 72 6B 00 00 00 03  00 C0 05  4D 54 72 6B"));
  EXPECT_EQ(run.code, RESULT_OK);
  // 8 bytes of id and length plus the 3 declared; the next chunk's id stays unread for the copy
  // that follows.
  EXPECT_EQ(run.input_consumed, 11);
}

TEST(WriteBe32, MostSignificantByteFirst) {
  FakeFile dest;
  std::FILE *out = open_fake(dest, "wb");
  EXPECT_EQ(write_be32(out, 0x0180FF7Fu), RESULT_OK);
  // Closing flushes whatever the stream still buffers, so it must come before dest.data is
  // compared.
  std::fclose(out);
  EXPECT_EQ(to_hex(dest.data), "01 80 FF 7F");
}

}  // namespace
