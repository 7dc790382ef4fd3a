#include <gtest/gtest.h>

#include "smf/operations.h"
#include "tests/support/bytes.h"
#include "tests/support/run_on_fakes.h"

namespace {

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

void PrintTo(const EventCase &c, std::ostream *os) {
  *os << c.name;
}

class CopyEvent : public testing::TestWithParam<EventCase> {};

TEST_P(CopyEvent, ExpandsRunningStatusAndReportsRefusals) {
  const EventCase &c = GetParam();
  FakeFile source{hex(c.input)};
  FakeFile dest;
  TrackState state{c.status_in_force, 0, 0};
  const auto [code, lines] =
      run_on_fakes(source, dest, [&](std::FILE *in, std::FILE *out) {
        return copy_event(in, out, state);
      });

  EXPECT_EQ(code, c.code);
  EXPECT_EQ(to_hex(dest.data), to_hex(hex(c.output)));
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(state.bytes_read, c.read);
  EXPECT_EQ(state.bytes_written, dest.data.size());
  EXPECT_EQ(state.running_status, c.status_after);
}

const std::vector<std::string> kChannelDataLost = {
    "error: fgetc failure", "error: failed to output MIDI message",
    "error: failed to output channel message",
    "error: failed to output MIDI message"};
const std::vector<std::string> kRunningStatusRefused = {
    "error: invalid running status", "error: failed to output MIDI event"};
const std::vector<std::string> kUnsupportedEvent = {
    "error: unsupported MIDI event",
    "error: failed to output sysex or meta message",
    "error: failed to output MIDI message"};

std::vector<std::string> system_message_failure(const char *innermost,
                                                const char *context) {
  return {innermost, context, "error: failed to output sysex or meta message",
          "error: failed to output MIDI message"};
}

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
      return std::string(info.param.name);
    });

}  // namespace
