// Every stream failure the copier can meet, injected at a chosen byte or
// call: the stack of lines, the code, and what DEST holds afterwards.
//
// ERR_UNREAD is not among them: pushing back the byte just read cannot fail
// through the standard library, so it has no seam here.
#include <gtest/gtest.h>

#include "cli/front_end.h"
#include "tests/support/bytes.h"
#include "tests/support/run_on_fakes.h"
#include "tests/support/smf_bytes.h"

namespace {

// Two tracks, every kind of event, two events relying on running status.
const std::string kTrack0 = hex("00 90 3C 40  60 3C 00  00 FF 2F 00");
// 15 bytes that become 16: the sysex, meta and C0 events pass unchanged, and only the closing 00
// 06 gains a byte, the C0 of the event before it.
const std::string kTrack1 =
    hex("00 F0 02 7E 7F  00 FF 03 01 41  00 C0 05  00 06");
const std::string kSource =
    smf_header(2) + smf_track(kTrack0) + smf_track(kTrack1);
// In DEST the header fills offsets 0 to 13. Track 0 has its length at 18 and its body at 22 to 33;
// track 1 has its length at 38 and its body at 42 to 57, 58 bytes in all. The numbers in kCases
// rest on this layout, so a change to either track means working them out again.
const std::string kExpanded =
    smf_header(2) + smf_track(hex("00 90 3C 40  60 90 3C 00  00 FF 2F 00")) +
    smf_track(hex("00 F0 02 7E 7F  00 FF 03 01 41  00 C0 05  00 C0 06"));
// Offsets of the two length fields in SOURCE and in DEST.
constexpr std::size_t kSourceLengthField[] = {18, 14 + 8 + 11 + 4};
// Track 1's field lies at 38 here but at 37 in SOURCE, because track 0's body has grown by one
// byte.
constexpr std::size_t kDestLengthField[] = {18, 14 + 8 + 12 + 4};

// The first `size` bytes of the output, with track `unpatched` (if any)
// still holding the length read from SOURCE.
std::string dest_before(std::size_t size, int unpatched) {
  // Starts from the finished output and undoes one patch, then cuts. For track 0 the field goes
  // back from 0x0C to 0x0B, for track 1 from 0x10 to 0x0F.
  std::string dest = kExpanded;
  if (unpatched >= 0) {
    dest.replace(kDestLengthField[unpatched], 4,
                 kSource.substr(kSourceLengthField[unpatched], 4));
  }
  return dest.substr(0, size);
}

// Reads fail on SOURCE, writes and seeks on DEST, the only stream whose position is saved and
// restored.
enum class Fault { kRead, kWrite, kSeek };

// One fault and all that must follow from it: the lines reported, the code, and DEST rebuilt by
// dest_before from dest_size and unpatched.
struct FaultCase {
  const char *name;
  Fault fault;
  long at;  // byte index for reads and writes, call number for seeks
  // Innermost failure first, then one line from each caller that passes it on, without the newline
  // the reported text ends in.
  std::vector<std::string> lines;
  ResultCode code;
  std::size_t dest_size;
  // The track whose length field still holds SOURCE's value, or -1. It may also be -1 when the
  // output stops inside the field, as both lengths begin with the same zero bytes.
  int unpatched;
};

void PrintTo(const FaultCase &c, std::ostream *os) {
  *os << c.name;
}

// Takes `lines` by value and appends to that copy, so the shared lists stay unchanged. Nested
// calls build a stack from the inside out: the stream error, then the message level, then the
// event and track.
std::vector<std::string> with(std::vector<std::string> lines,
                              const std::vector<std::string> &more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

const std::vector<std::string> kHeader = {"error: failed to output header"};
// Enough for a failure in the delta time, the id, the length or a seek, which happen outside an
// event; kEvent0 adds the line for a failure inside one.
const std::vector<std::string> kTrack0Failed = {
    "error: failed to output track 0"};
const std::vector<std::string> kTrack1Failed = {
    "error: failed to output track 1"};
const std::vector<std::string> kEvent0 = {"error: failed to output event",
                                          "error: failed to output track 0"};
const std::vector<std::string> kEvent1 = {"error: failed to output event",
                                          "error: failed to output track 1"};
// The first and third lines are the same text, and both are expected: the order and the repeat are
// part of what is compared.
const std::vector<std::string> kChannelData = {
    "error: failed to output MIDI message",
    "error: failed to output channel message",
    "error: failed to output MIDI message"};
const std::vector<std::string> kSystemMessage = {
    "error: failed to output sysex or meta message",
    "error: failed to output MIDI message"};

// The wording tells which path failed. Ids, lengths and the patch report these two; bytes of a
// track body, copied by copy_varlen, copy_bytes and the event code, report the next two.
const std::string kGet = "error: failed to fgetc";
const std::string kPut = "error: failed to fputc";
const std::string kGetBody = "error: fgetc failure";
const std::string kPutBody = "error: fputc failure";

// Read faults count offsets in SOURCE, so once an event has been expanded DEST is a byte ahead:
// failing at 31 leaves 32 bytes. Write faults count bytes in the order written, and a patch counts
// too. Track 0's patch takes writes 34 to 37, so from there an index is 4 more than the offset:
// write 48 is offset 44. Each track makes four position calls: save the start, save the end,
// return to the start, return to the end. Calls 5 to 8 are thus track 1's. Failing call 4 leaves
// the field already patched, hence its -1.
const FaultCase kCases[] = {
    {"ReadHeaderId", Fault::kRead, 0,
     with({kGet, "error: failed to output MThd"}, kHeader), ERR_READ, 0, -1},
    {"ReadHeaderSize", Fault::kRead, 5,
     with({kGet, "error: failed to output header size"}, kHeader), ERR_READ, 5,
     -1},
    {"ReadFormat", Fault::kRead, 9,
     with({kGet, "error: failed to output SMF format"}, kHeader), ERR_READ, 9,
     -1},
    {"ReadTrackCount", Fault::kRead, 11,
     with({kGet, "error: failed to output track count"}, kHeader), ERR_READ, 11,
     -1},
    {"ReadDivision", Fault::kRead, 13,
     with({kGet, "error: failed to output TPQN"}, kHeader), ERR_READ, 13, -1},
    {"ReadTrackId", Fault::kRead, 15,
     with({kGet, "error: failed to output MTrk"}, kTrack0Failed), ERR_READ, 15,
     -1},
    {"ReadTrackLength", Fault::kRead, 20,
     with({kGet, "error: failed to get track size"}, kTrack0Failed), ERR_READ,
     20, -1},
    {"ReadDeltaTime", Fault::kRead, 22,
     with({kGetBody, "error: failed to output time"}, kTrack0Failed), ERR_READ,
     22, 0},
    {"ReadStatus", Fault::kRead, 23,
     with({kGetBody, "error: failed to output MIDI event"}, kEvent0), ERR_READ,
     23, 0},
    {"ReadChannelData", Fault::kRead, 25,
     with(with({kGetBody}, kChannelData), kEvent0), ERR_READ, 25, 0},
    {"ReadRunningStatusData", Fault::kRead, 27,
     with({kGetBody, "error: failed to output MIDI event"}, kEvent0), ERR_READ,
     27, 0},
    {"ReadMetaType", Fault::kRead, 31,
     with(with({kGetBody, "error: failed to output meta message type"},
               kSystemMessage),
          kEvent0),
     ERR_READ, 32, 0},
    {"ReadSysExLength", Fault::kRead, 43,
     with(with({kGetBody, "error: failed to output message length"},
               kSystemMessage),
          kEvent1),
     ERR_READ, 44, 1},
    {"ReadSysExData", Fault::kRead, 45,
     with(with({kGetBody, "error: failed to output variable length data"},
               kSystemMessage),
          kEvent1),
     ERR_READ, 46, 1},
    {"ReadMetaData", Fault::kRead, 50,
     with(with({kGetBody, "error: failed to output variable length data"},
               kSystemMessage),
          kEvent1),
     ERR_READ, 51, 1},

    {"WriteHeaderId", Fault::kWrite, 0,
     with({kPut, "error: failed to output MThd"}, kHeader), ERR_WRITE, 0, -1},
    {"WriteHeaderSize", Fault::kWrite, 6,
     with({kPut, "error: failed to output header size"}, kHeader), ERR_WRITE, 6,
     -1},
    {"WriteFormat", Fault::kWrite, 8,
     with({kPut, "error: failed to output SMF format"}, kHeader), ERR_WRITE, 8,
     -1},
    {"WriteTrackCount", Fault::kWrite, 10,
     with({kPut, "error: failed to output track count"}, kHeader), ERR_WRITE,
     10, -1},
    {"WriteDivision", Fault::kWrite, 12,
     with({kPut, "error: failed to output TPQN"}, kHeader), ERR_WRITE, 12, -1},
    {"WriteTrackId", Fault::kWrite, 14,
     with({kPut, "error: failed to output MTrk"}, kTrack0Failed), ERR_WRITE, 14,
     -1},
    {"WriteTrackLength", Fault::kWrite, 19,
     with({kPut, "error: failed to get track size"}, kTrack0Failed), ERR_WRITE,
     19, -1},
    {"WriteDeltaTime", Fault::kWrite, 22,
     with({kPutBody, "error: failed to output time"}, kTrack0Failed), ERR_WRITE,
     22, 0},
    {"WriteStatus", Fault::kWrite, 23,
     with({kPutBody, "error: failed to output MIDI event"}, kEvent0), ERR_WRITE,
     23, 0},
    {"WriteChannelData", Fault::kWrite, 24,
     with(with({kPutBody}, kChannelData), kEvent0), ERR_WRITE, 24, 0},
    {"WriteExpandedStatus", Fault::kWrite, 27,
     with({kPutBody, "error: failed to output MIDI event"}, kEvent0), ERR_WRITE,
     27, 0},
    {"WriteMetaType", Fault::kWrite, 32,
     with(with({kPutBody, "error: failed to output meta message type"},
               kSystemMessage),
          kEvent0),
     ERR_WRITE, 32, 0},
    {"WritePatchedLength", Fault::kWrite, 34,
     with({kPut, "error: failed to set track size"}, kTrack0Failed), ERR_WRITE,
     34, 0},
    {"WriteSysExLength", Fault::kWrite, 48,
     with(with({kPutBody, "error: failed to output message length"},
               kSystemMessage),
          kEvent1),
     ERR_WRITE, 44, 1},
    {"WriteSysExData", Fault::kWrite, 49,
     with(with({kPutBody, "error: failed to output variable length data"},
               kSystemMessage),
          kEvent1),
     ERR_WRITE, 45, 1},
    {"WriteExpandedStatusTrack1", Fault::kWrite, 60,
     with({kPutBody, "error: failed to output MIDI event"}, kEvent1), ERR_WRITE,
     56, 1},
    {"WritePatchedLengthTrack1", Fault::kWrite, 62,
     with({kPut, "error: failed to set track size"}, kTrack1Failed), ERR_WRITE,
     58, 1},

    {"SaveStartPosition", Fault::kSeek, 1,
     with({"error: failed to get initial data position"}, kTrack0Failed),
     ERR_GET_START_POS, 18, -1},
    {"SaveEndPosition", Fault::kSeek, 2,
     with({"error: failed to get last data position"}, kTrack0Failed),
     ERR_GET_END_POS, 34, 0},
    {"ReturnToStart", Fault::kSeek, 3,
     with({"error: failed to set initial data position"}, kTrack0Failed),
     ERR_SET_START_POS, 34, 0},
    {"ReturnToEnd", Fault::kSeek, 4,
     with({"error: failed to set last data position"}, kTrack0Failed),
     ERR_SET_END_POS, 34, -1},
    {"SaveStartPositionTrack1", Fault::kSeek, 5,
     with({"error: failed to get initial data position"}, kTrack1Failed),
     ERR_GET_START_POS, 38, -1},
    {"ReturnToStartTrack1", Fault::kSeek, 7,
     with({"error: failed to set initial data position"}, kTrack1Failed),
     ERR_SET_START_POS, 58, 1},
};

// The run after the files are open: copy, then close both. `closed_both`
// tells whether the run itself closed both files.
Outcome copy_and_close_fakes(FakeFile &source, FakeFile &dest,
                             bool *closed_both = nullptr) {
  return run_on_fakes(source, dest, [&](std::FILE *in, std::FILE *out) {
    const ResultCode code = copy_and_close(in, out);
    // Looked at inside the callback, before run_on_fakes goes on, so that only closing done by
    // copy_and_close counts.
    if (closed_both != nullptr) {
      *closed_both = source.closed && dest.closed;
    }
    return code;
  });
}

class InjectedFault : public testing::TestWithParam<FaultCase> {};

// Each row sets a single fault on otherwise working fakes. The bytes written before the fault must
// stay in DEST, as a failed copy neither truncates nor repairs it.
TEST_P(InjectedFault, ReportsStackCodeAndKeepsWrittenBytes) {
  const FaultCase &c = GetParam();
  FakeFile source{kSource};
  FakeFile dest;
  switch (c.fault) {
    case Fault::kRead:
      source.fail_read_at = c.at;
      break;
    case Fault::kWrite:
      dest.fail_write_at = c.at;
      break;
    case Fault::kSeek:
      // Counts calls from 1, while the read and write faults take byte indexes from 0.
      dest.fail_seek_call = static_cast<int>(c.at);
      break;
  }
  bool closed_both = false;
  const Outcome outcome = copy_and_close_fakes(source, dest, &closed_both);
  EXPECT_EQ(outcome.lines, c.lines);
  EXPECT_EQ(outcome.code, c.code);
  EXPECT_EQ(to_hex(dest.data), to_hex(dest_before(c.dest_size, c.unpatched)));
  EXPECT_TRUE(closed_both) << "a failed copy still closes both files";
}

INSTANTIATE_TEST_SUITE_P(Streams, InjectedFault, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FaultCase> &info) {
                           return std::string(info.param.name);
                         });

// The baseline for the fault rows: with no fault set, the same source gives kExpanded in full.
TEST(InjectedFault, NoFaultCopiesEverything) {
  FakeFile source{kSource};
  FakeFile dest;
  const Outcome outcome = copy_and_close_fakes(source, dest);
  EXPECT_EQ(outcome.code, RESULT_OK);
  EXPECT_TRUE(outcome.lines.empty());
  EXPECT_EQ(to_hex(dest.data), to_hex(kExpanded));
  // Four position calls for each of the two tracks, which confirms the call numbers used by the
  // seek rows.
  EXPECT_EQ(dest.seek_calls, 8);
}

// A patch cut short leaves the length field partly overwritten: here a body
// of 0xFE bytes becomes 0x150 bytes long, and the fourth byte fails.
TEST(InjectedFault, PatchCutShortLeavesFieldPartlyOverwritten) {
  // 4 bytes, then 82 events of 3 bytes that rely on running status, then 4 bytes: 254, or 0xFE.
  // Each of the 82 gains a status byte, which makes 336, or 0x150.
  std::string body = hex("00 90 3C 40");
  for (int i = 0; i < 82; ++i) {
    body += hex("00 3C 40");
  }
  body += hex("00 FF 2F 00");
  ASSERT_EQ(body.size(), 0xFEu);
  FakeFile source{smf_header(1) + smf_track(body)};
  FakeFile dest;
  // Header, chunk start and expanded body take writes 0 to 357, so the patch begins at 358 and its
  // fourth byte is write 361.
  dest.fail_write_at = 14 + 8 + 0xFE + 82 + 3;
  const Outcome outcome = copy_and_close_fakes(source, dest);
  EXPECT_EQ(outcome.code, ERR_WRITE);
  EXPECT_EQ(outcome.lines,
            (std::vector<std::string>{kPut, "error: failed to set track size",
                                      "error: failed to output track 0"}));
  // The field held 00 00 00 FE and was to become 00 00 01 50. Three bytes were replaced, so it now
  // matches neither length.
  EXPECT_EQ(to_hex(dest.data.substr(18, 4)), "00 00 01 FE");
  // The patch overwrites in place, so the size is still that of the header, the chunk start and
  // the whole expanded body.
  EXPECT_EQ(dest.data.size(), 14u + 8 + 0x150);
}

// Pairs a copy that succeeds or fails with faults in closing either file, to fix which code is
// returned and which lines are added.
struct CloseCase {
  const char *name;
  std::string source;
  bool fail_input_close;
  bool fail_output_close;
  std::vector<std::string> lines;
  ResultCode code;
  // False in the rows where closing the input fails: copy_and_close then returns without closing
  // the output.
  bool output_closed_by_run;
};

void PrintTo(const CloseCase &c, std::ostream *os) {
  *os << c.name;
}

// The header announces one track, so the copy writes its 14 bytes and then fails on reading the
// first byte of the track's id.
const std::string kCutShort = smf_header(1);  // its track is missing
const std::vector<std::string> kCutShortLines = {
    kGet, "error: failed to output MTrk", "error: failed to output track 0"};

// After a good copy the closing error gives the code; after a failed copy the code stays ERR_READ
// and the closing error only adds its line. When both files would fail to close, only the input's
// line appears, since the output's turn does not come.
const CloseCase kCloseCases[] = {
    {"InputAfterSuccess",
     kSource,
     true,
     false,
     {"error: failed to close input file"},
     ERR_CLOSE_INPUT,
     false},
    {"OutputAfterSuccess",
     kSource,
     false,
     true,
     {"error: failed to close output file"},
     ERR_CLOSE_OUTPUT,
     true},
    {"BothAfterSuccess",
     kSource,
     true,
     true,
     {"error: failed to close input file"},
     ERR_CLOSE_INPUT,
     false},
    {"InputAfterFailedCopy", kCutShort, true, false,
     with(kCutShortLines, {"error: failed to close input file"}), ERR_READ,
     false},
    {"OutputAfterFailedCopy", kCutShort, false, true,
     with(kCutShortLines, {"error: failed to close output file"}), ERR_READ,
     true},
    {"NoneAfterFailedCopy", kCutShort, false, false, kCutShortLines, ERR_READ,
     true},
};

class CloseFault : public testing::TestWithParam<CloseCase> {};

TEST_P(CloseFault, ClosingLineFollowsCopyAndCopyCodeWins) {
  const CloseCase &c = GetParam();
  FakeFile source{c.source};
  source.fail_close = c.fail_input_close;
  FakeFile dest;
  dest.fail_close = c.fail_output_close;
  bool output_closed_by_run = false;
  const Outcome outcome =
      run_on_fakes(source, dest, [&](std::FILE *in, std::FILE *out) {
        const ResultCode code = copy_and_close(in, out);
        // Must be read before the callback returns, as the output may still be closed after it;
        // the source is checked only at the end.
        output_closed_by_run = dest.closed;
        return code;
      });
  EXPECT_EQ(outcome.lines, c.lines);
  EXPECT_EQ(outcome.code, c.code);
  EXPECT_TRUE(source.closed);
  // The output is left open only when the input failed to close; whoever
  // closed it, every byte written reached it.
  EXPECT_EQ(output_closed_by_run, c.output_closed_by_run);
  // 58 bytes for a full copy, or just the 14 of the header when the track is missing, whatever
  // happened on closing.
  EXPECT_EQ(dest.data.size(), c.source == kSource ? kExpanded.size() : 14u);
}

INSTANTIATE_TEST_SUITE_P(Streams, CloseFault, testing::ValuesIn(kCloseCases),
                         [](const testing::TestParamInfo<CloseCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
