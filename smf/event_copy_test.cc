/*
 * Checks that the stream path and the buffered path expand running status correctly and agree with
 * each other. One table drives copy_event over fake files and compares result code, output,
 * counters and printed lines. A second table drives copy_channel_events over strings and checks
 * where it stops. A randomised test then copies the same bytes both ways and probes the event at
 * which the buffered copy stopped.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>

#include "smf/operations.h"
#include "tests/support/bytes.h"
#include "tests/support/run_on_fakes.h"

namespace {

// One event and what copying it must leave behind. `input` and `output` are hex text, `read`
// counts only the bytes consumed, and `lines` lists the diagnostics in printing order, innermost
// failure first and without newlines.
struct EventCase {
  const char *name;
  std::int32_t status_in_force;
  const char *input;
  ResultCode code;
  const char *output;
  std::uint32_t read;
  std::int32_t status_after;
  std::vector<std::string> lines;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const EventCase &c, std::ostream *os) {
  *os << c.name;
}

class CopyEvent : public testing::TestWithParam<EventCase> {};

TEST_P(CopyEvent, ExpandsRunningStatusAndReportsRefusals) {
  const EventCase &c = GetParam();
  FakeFile source{hex(c.input)};
  FakeFile dest;
  // Both counters start at zero, so afterwards they can be compared directly with the bytes
  // consumed and the size of the output.
  TrackState state{c.status_in_force, 0, 0};
  const auto [code, lines] =
      run_on_fakes(source, dest, [&](std::FILE *in, std::FILE *out) {
        return copy_event(in, out, state);
      });

  EXPECT_EQ(code, c.code);
  // Passing the expected text through hex and back gives both sides the same spacing, and a
  // mismatch is shown as readable hex.
  EXPECT_EQ(to_hex(dest.data), to_hex(hex(c.output)));
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(state.bytes_read, c.read);
  // This holds for refused events too: a status byte written before the refusal is counted, as
  // with F8, which leaves one byte in the output.
  EXPECT_EQ(state.bytes_written, dest.data.size());
  EXPECT_EQ(state.running_status, c.status_after);
}

// The four lines come from copy_bytes, copy_channel_message, copy_message and copy_event in that
// order, as the error passes up through the callers.
const std::vector<std::string> kChannelDataLost = {
    "error: fgetc failure", "error: failed to output MIDI message",
    "error: failed to output channel message",
    "error: failed to output MIDI message"};
// Only two lines, because copy_status fails before copy_message is called.
const std::vector<std::string> kRunningStatusRefused = {
    "error: invalid running status", "error: failed to output MIDI event"};
const std::vector<std::string> kUnsupportedEvent = {
    "error: unsupported MIDI event",
    "error: failed to output sysex or meta message",
    "error: failed to output MIDI message"};

// Builds the four lines for a failure inside a meta or sysex event. Only the first two vary with
// the step that failed; the outer two are added by copy_message and copy_event.
std::vector<std::string> system_message_failure(const char *innermost,
                                                const char *context) {
  return {innermost, context, "error: failed to output sysex or meta message",
          "error: failed to output MIDI message"};
}

// Many inputs carry a spare trailing byte, so reading too far would show in the `read` count.
// Where running status is refused, `read` is 0 and the output is empty, since the data byte was
// pushed back and no status written. In SysExLengthTooLong the status and four length bytes are
// already copied when the length is refused, which gives 5 read and 5 written.
INSTANTIATE_TEST_SUITE_P(
    Events, CopyEvent,
    testing::Values(
        EventCase{"NoteOnWithStatus",
                  0xF0,
                  "90 3C 40 00",
                  RESULT_OK,
                  "90 3C 40",
                  3,
                  0x90,
                  {}},
        EventCase{"NoteRelyingOnRunningStatus",
                  0x90,
                  "3C 00 00",
                  RESULT_OK,
                  "90 3C 00",
                  2,
                  0x90,
                  {}},
        EventCase{"RepeatedExplicitStatusCopiedAsRead",
                  0x90,
                  "90 3C 00",
                  RESULT_OK,
                  "90 3C 00",
                  3,
                  0x90,
                  {}},
        EventCase{"ProgramChangeOneDataByte",
                  0x90,
                  "C5 01 00",
                  RESULT_OK,
                  "C5 01",
                  2,
                  0xC5,
                  {}},
        EventCase{"ProgramChangeRunningStatus",
                  0xC5,
                  "02 00",
                  RESULT_OK,
                  "C5 02",
                  1,
                  0xC5,
                  {}},
        EventCase{"ChannelPressureOneDataByte",
                  0xF0,
                  "D0 10 00",
                  RESULT_OK,
                  "D0 10",
                  2,
                  0xD0,
                  {}},
        EventCase{"PitchBendTwoDataBytes",
                  0xF0,
                  "E0 00 40 00",
                  RESULT_OK,
                  "E0 00 40",
                  3,
                  0xE0,
                  {}},
        EventCase{"ControlChangeRunningStatus",
                  0xB3,
                  "07 64",
                  RESULT_OK,
                  "B3 07 64",
                  2,
                  0xB3,
                  {}},
        EventCase{"StatusBitInDataIsData",
                  0xF0,
                  "90 3C 90 00",
                  RESULT_OK,
                  "90 3C 90",
                  3,
                  0x90,
                  {}},
        EventCase{"EndOfTrackMeta",
                  0x90,
                  "FF 2F 00 00",
                  RESULT_OK,
                  "FF 2F 00",
                  3,
                  0xFF,
                  {}},
        EventCase{"TempoMeta",
                  0x90,
                  "FF 51 03 07 A1 20",
                  RESULT_OK,
                  "FF 51 03 07 A1 20",
                  6,
                  0xFF,
                  {}},
        EventCase{"SysEx",
                  0x90,
                  "F0 03 43 12 F7 00",
                  RESULT_OK,
                  "F0 03 43 12 F7",
                  5,
                  0xF0,
                  {}},
        EventCase{"SysExEscape",
                  0x90,
                  "F7 02 F3 01",
                  RESULT_OK,
                  "F7 02 F3 01",
                  4,
                  0xF7,
                  {}},
        EventCase{
            "EmptySysEx", 0x90, "F0 00 00", RESULT_OK, "F0 00", 2, 0xF0, {}},
        EventCase{"RunningStatusAtTrackStart", 0xF0, "3C 40",
                  ERR_RUNNING_STATUS, "", 0, 0xF0, kRunningStatusRefused},
        EventCase{"RunningStatusAfterMeta", 0xFF, "3C 40", ERR_RUNNING_STATUS,
                  "", 0, 0xFF, kRunningStatusRefused},
        EventCase{"RunningStatusAfterEscape", 0xF7, "3C 40", ERR_RUNNING_STATUS,
                  "", 0, 0xF7, kRunningStatusRefused},
        EventCase{"RunningStatusAfterRefusedStatus", 0xF8, "01",
                  ERR_RUNNING_STATUS, "", 0, 0xF8, kRunningStatusRefused},
        EventCase{"TimingClockRefused", 0x90, "F8 00", ERR_EVENT_TYPE, "F8", 1,
                  0xF8, kUnsupportedEvent},
        EventCase{"TimeCodeRefused", 0x90, "F1 00", ERR_EVENT_TYPE, "F1", 1,
                  0xF1, kUnsupportedEvent},
        EventCase{"SongSelectRefused", 0x90, "F3 00", ERR_EVENT_TYPE, "F3", 1,
                  0xF3, kUnsupportedEvent},
        EventCase{"ResetStyleFERefused", 0x90, "FE", ERR_EVENT_TYPE, "FE", 1,
                  0xFE, kUnsupportedEvent},
        EventCase{
            "NoStatusByte",
            0x90,
            "",
            ERR_READ,
            "",
            0,
            0x90,
            {"error: fgetc failure", "error: failed to output MIDI event"}},
        EventCase{"NoteCutShort", 0xF0, "90 3C", ERR_READ, "90 3C", 2, 0x90,
                  kChannelDataLost},
        EventCase{"RunningStatusNoteCutShort", 0x80, "3C", ERR_READ, "80 3C", 1,
                  0x80, kChannelDataLost},
        EventCase{"MetaTypeMissing", 0x90, "FF", ERR_READ, "FF", 1, 0xFF,
                  system_message_failure(
                      "error: fgetc failure",
                      "error: failed to output meta message type")},
        EventCase{
            "MetaLengthMissing", 0x90, "FF 01", ERR_READ, "FF 01", 2, 0xFF,
            system_message_failure("error: fgetc failure",
                                   "error: failed to output message length")},
        EventCase{"SysExDataCutShort", 0x90, "F0 03 01", ERR_READ, "F0 03 01",
                  3, 0xF0,
                  system_message_failure(
                      "error: fgetc failure",
                      "error: failed to output variable length data")},
        EventCase{
            "SysExLengthTooLong", 0x90, "F0 80 80 80 80 01", ERR_VARLEN,
            "F0 80 80 80 80", 5, 0xF0,
            system_message_failure("error: illegal length format",
                                   "error: failed to output message length")}),
    [](const testing::TestParamInfo<EventCase> &info) {
      // GoogleTest builds the test name from this, so each case name must be unique within the
      // suite and hold only letters, digits and underscores.
      return std::string(info.param.name);
    });

// copy_channel_events, on bytes in memory as a stream's buffer holds them.
struct BufferedCase {
  const char *name;
  std::int32_t status_in_force;
  // A bar in the text marks the point where copying is expected to stop; `read` equals the number
  // of bytes before it.
  const char *input;
  std::size_t room;
  // Counted from the start of the input; the test shifts it to match the counter's starting value.
  std::uint32_t run_end;
  const char *output;
  std::uint32_t read;
  std::int32_t status_after;
};

void PrintTo(const BufferedCase &c, std::ostream *os) {
  *os << c.name;
}

class CopyChannelEvents : public testing::TestWithParam<BufferedCase> {};

TEST_P(CopyChannelEvents, CopiesWholeChannelEventsAndStopsBeforeTheRest) {
  const BufferedCase &c = GetParam();
  const std::string input = hex(c.input);
  // The filler makes stray writes visible: the tail beyond the counted output must still be 0xAA
  // at the end.
  std::string output(c.room, '\xAA');
  // Starting from 5 and 9 instead of zero shows that the counters are added to, not overwritten.
  // run_end is compared with the running counter, so the call below passes 5 + c.run_end.
  TrackState state{c.status_in_force, 5, 9};
  copy_channel_events(reinterpret_cast<const unsigned char *>(input.data()),
                      input.size(),
                      reinterpret_cast<unsigned char *>(&output[0]),
                      output.size(), 5 + c.run_end, state);

  const std::string expected = hex(c.output);
  EXPECT_EQ(state.bytes_read, 5 + c.read);
  EXPECT_EQ(state.bytes_written, 9 + expected.size());
  EXPECT_EQ(state.running_status, c.status_after);
  EXPECT_EQ(to_hex(output.substr(0, expected.size())), to_hex(expected));
  // Nothing is written past what it counts.
  EXPECT_EQ(output.substr(expected.size()),
            std::string(c.room - expected.size(), '\xAA'));
}

// Larger than any expected output in the table plus the seven free bytes the loop asks for, so
// room does not cause the stop in cases that use it.
constexpr std::size_t kAmpleRoom = 64;
// Beyond the length of every input in the table, so this limit is not reached.
constexpr std::uint32_t kNoRunEnd = 1000;

// An event is copied only while seven bytes remain readable, so the bytes after it matter. In
// RunningStatusExpanded the third event starts at byte 6 of 13, leaving exactly seven; without the
// four trailing bytes it would not be copied. In StopsWithLessRoomThanAnEvent the first event
// fills 4 of 10 bytes, and the 6 left are too few. In StopsOnceTheRunEndIsReached the second event
// starts at 3, below the limit of 4, and is finished at 6.
INSTANTIATE_TEST_SUITE_P(
    Events, CopyChannelEvents,
    testing::Values(
        BufferedCase{"RunningStatusExpanded", 0x90,
                     "00 3C 40 10 3E 40 00 40 00 | 00 FF 2F 00", kAmpleRoom,
                     kNoRunEnd, "00 90 3C 40 10 90 3E 40 00 90 40 00", 9, 0x90},
        BufferedCase{"StatusBytesChangeTheStatusInForce", 0xF0,
                     "00 C5 01 00 02 00 B3 07 64 00 08 64 | 00 FF 2F 00",
                     kAmpleRoom, kNoRunEnd,
                     "00 C5 01 00 C5 02 00 B3 07 64 00 B3 08 64", 12, 0xB3},
        BufferedCase{"FourByteDeltaTime", 0x80,
                     "FF FF FF 7F 3C 00 | 00 FF 2F 00 00", kAmpleRoom,
                     kNoRunEnd, "FF FF FF 7F 80 3C 00", 6, 0x80},
        BufferedCase{"FiveByteDeltaTimeLeftToTheStreams", 0x80,
                     "81 81 81 81 00 3C 00 00", kAmpleRoom, kNoRunEnd, "", 0,
                     0x80},
        BufferedCase{"MetaEventLeftToTheStreams", 0x90,
                     "00 3C 40 | 00 FF 2F 00 00 00 00", kAmpleRoom, kNoRunEnd,
                     "00 90 3C 40", 3, 0x90},
        BufferedCase{"SysExLeftToTheStreams", 0x90, "00 F0 01 F7 00 3C 40 00",
                     kAmpleRoom, kNoRunEnd, "", 0, 0x90},
        BufferedCase{"UnsupportedStatusLeftToTheStreams", 0x90,
                     "00 F8 00 3C 40 00 00 00", kAmpleRoom, kNoRunEnd, "", 0,
                     0x90},
        BufferedCase{"RunningStatusAtTrackStartLeftToTheStreams", 0xF0,
                     "00 3C 40 00 3C 40 00 00", kAmpleRoom, kNoRunEnd, "", 0,
                     0xF0},
        BufferedCase{"RunningStatusAfterMetaLeftToTheStreams", 0xFF,
                     "00 3C 40 00 3C 40 00 00", kAmpleRoom, kNoRunEnd, "", 0,
                     0xFF},
        BufferedCase{"StopsWithFewerThanAnEventsBytesLeft", 0x90,
                     "00 3C 40 00 3E 40 00", kAmpleRoom, kNoRunEnd,
                     "00 90 3C 40", 3, 0x90},
        BufferedCase{"StopsWithLessRoomThanAnEvent", 0x90,
                     "00 3C 40 00 3E 40 00 40 40 00 41 40 00 42", 10, kNoRunEnd,
                     "00 90 3C 40", 3, 0x90},
        BufferedCase{"StopsOnceTheRunEndIsReached", 0x90,
                     "00 3C 40 00 3E 40 00 40 40 00 41 40 00 42 40", kAmpleRoom,
                     4, "00 90 3C 40 00 90 3E 40", 6, 0x90},
        BufferedCase{"DataBytesCopiedUnchecked", 0xF0,
                     "00 90 3C 90 00 00 00 00", kAmpleRoom, kNoRunEnd,
                     "00 90 3C 90", 4, 0x90}),
    [](const testing::TestParamInfo<BufferedCase> &info) {
      return std::string(info.param.name);
    });

// The same bytes copied by the stream operations, event after event: what
// copy_channel_events copied, they copy alike, and where it stopped with
// bytes and room to spare, the next event is one it leaves to them (a
// refusal, or a system event).
TEST(CopyChannelEvents, AgreesWithTheStreamOperations) {
  // The fixed seed repeats the same trials on each run with a given standard library, so a
  // reported trial number can be reproduced.
  std::mt19937 random(20261226);
  const auto byte_in = [&](int low, int high) {
    return static_cast<char>(
        std::uniform_int_distribution<int>(low, high)(random));
  };
  int stopped_early = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    std::string input;
    for (int event = 0; event < 12; ++event) {
      // About one delta time in ten is long, from two to five bytes. Five is one more than a
      // quantity may have, so refusals are generated as well.
      const int delta_bytes =
          std::uniform_int_distribution<int>(0, 9)(random) == 0
              ? std::uniform_int_distribution<int>(2, 5)(random)
              : 1;
      for (int i = 1; i < delta_bytes; ++i) {
        input += byte_in(0x80, 0xFF);
      }
      // The clear high bit ends the delta time begun by the continuation bytes above.
      input += byte_in(0x00, 0x7F);
      // Out of twenty values, ten give running status, seven an explicit channel status, one a
      // short meta event and two a byte from 0xF0 to 0xFF.
      const int kind = std::uniform_int_distribution<int>(0, 19)(random);
      if (kind < 10) {
        input += byte_in(0x00, 0x7F);  // running status
      } else if (kind < 17) {
        input += byte_in(0x80, 0xEF);
      } else if (kind < 18) {
        input += "\xFF\x01\x01";
      } else {
        input += byte_in(0xF0, 0xFF);
      }
      // The same two bytes follow every kind, whatever its real length. An event that needs fewer
      // leaves one over, which is then read as the next delta time, so later bytes take on other
      // roles than the ones they were generated for. The first may have its high bit set, to cover
      // data bytes that look like a status.
      input += byte_in(0x00, 0xFF);
      input += byte_in(0x00, 0x7F);
    }
    // One trial in four starts with a system status in force, where an event that relies on
    // running status must be refused.
    const std::int32_t in_force = byte_in(0, 3) == 0 ? 0xF0 : 0x90;
    // Room and run_end are drawn from ranges that reach below and above typical input sizes, so
    // either limit can end the copy at different points.
    const std::size_t room =
        std::uniform_int_distribution<std::size_t>(0, 80)(random);
    const std::uint32_t run_end =
        std::uniform_int_distribution<std::uint32_t>(1, 80)(random);
    std::string buffered(room, '\0');
    TrackState fast{in_force, 0, 0};
    copy_channel_events(
        reinterpret_cast<const unsigned char *>(input.data()), input.size(),
        reinterpret_cast<unsigned char *>(&buffered[0]), room, run_end, fast);
    // Cuts off the unused room, leaving just the copied bytes for the comparison with the stream
    // output.
    buffered.resize(fast.bytes_written);

    FakeFile source{input};
    FakeFile dest;
    TrackState slow{in_force, 0, 0};
    bool declined = false;
    run_on_fakes(source, dest, [&](std::FILE *in, std::FILE *out) {
      // Replays events until the stream path has read as much as the buffered copy did. A refusal
      // here ends the replay early with `declined` still false.
      while (slow.bytes_read < fast.bytes_read) {
        if (copy_varlen(in, out, slow) < 0 || copy_event(in, out, slow) < 0) {
          return RESULT_OK;
        }
      }
      // The probe of the next event changes the counters and may write to the output, so the state
      // is saved first and put back afterwards. The extra output is cut off by the substr in the
      // comparison below.
      const TrackState before = slow;
      // The next event counts as declined if its delta time is refused, if the event is refused,
      // or if it was copied but left a system status in force, as a meta or sysex event does.
      declined = copy_varlen(in, out, slow) < 0 ||
                 copy_event(in, out, slow) < 0 ||
                 (slow.running_status & 0xF0) == 0xF0;
      slow = before;
      return RESULT_OK;
    });
    ASSERT_EQ(slow.bytes_read, fast.bytes_read) << "trial " << trial;
    ASSERT_EQ(slow.bytes_written, fast.bytes_written) << "trial " << trial;
    ASSERT_EQ(slow.running_status, fast.running_status) << "trial " << trial;
    ASSERT_EQ(to_hex(dest.data.substr(0, fast.bytes_written)), to_hex(buffered))
        << "trial " << trial;
    // These are the three loop conditions of copy_channel_events. If all still hold, the loop
    // ended by a break, so the next event must be one that it declines.
    if (fast.bytes_read < run_end &&
        input.size() - fast.bytes_read >= kLongestChannelEvent &&
        room - fast.bytes_written >= kLongestChannelEvent) {
      ++stopped_early;
      ASSERT_TRUE(declined) << "trial " << trial << " stopped at byte "
                            << fast.bytes_read << " of " << to_hex(input);
    }
  }
  // Stops with bytes and room to spare were met, so the check above ran.
  EXPECT_GT(stopped_early, 200);
}

}  // namespace
