// Runs the built smfexpand in a scratch folder and compares, for each case,
// standard output line by line, the exit status, and DEST byte by byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
constexpr bool kPosix = false;
#else
constexpr bool kPosix = true;
#endif

const std::string kSource = "in.mid";
const std::string kDest = "out.mid";

// A file whose second event relies on running status, and its expansion.
const std::string kExample =
    smf_header(1) + smf_track(hex("00 90 3C 40  60 3C 00  00 FF 2F 00"));
const std::string kExampleExpanded =
    smf_header(1) + smf_track(hex("00 90 3C 40  60 90 3C 00  00 FF 2F 00"));

const std::vector<std::string> kUsage = {"smfexpand version 1.0.0",
                                         "usage: smfexpand SOURCE DEST"};

struct Case {
  const char *name;
  std::vector<std::string> args;
  std::optional<std::string> source;  // written to in.mid first
  std::vector<std::string> lines;
  int code;
  // What the file `checked` holds afterwards; nullopt: it does not exist.
  std::optional<std::string> expected;
  std::string checked = kDest;
  std::optional<std::string> old_dest = std::nullopt;  // out.mid beforehand
  std::string source_name = kSource;
};

void PrintTo(const Case &c, std::ostream *os) {
  *os << c.name;
}

std::vector<std::string> track_failure(std::vector<std::string> inner,
                                       int track) {
  inner.push_back("error: failed to output track " + std::to_string(track));
  return inner;
}

class EndToEnd : public testing::TestWithParam<Case> {};

TEST_P(EndToEnd, OutputStatusAndDest) {
  const Case &c = GetParam();
  TempDir dir;
  const fs::path folder = fs::u8path(dir.path);
  if (c.source) {
    write_file(dir.file(c.source_name), *c.source);
    fs::create_hard_link(folder / fs::u8path(c.source_name),
                         folder / "hard.mid");
    if (kPosix) {
      fs::create_symlink(kSource, folder / "link.mid");
    }
  }
  fs::create_directory(folder / "sub");
  if (c.old_dest) {
    write_file(dir.file(kDest), *c.old_dest);
  }

  const ToolRun run = run_tool(SMFEXPAND_BINARY, c.args, dir.path);

  EXPECT_EQ(lines_of(run.out, kTextLineEnd), c.lines);
  EXPECT_EQ(run.status, exit_status_for(c.code));
  EXPECT_EQ(run.err, "");
  const auto checked = read_file(dir.file(c.checked));
  ASSERT_EQ(checked.has_value(), c.expected.has_value()) << c.checked;
  if (checked) {
    EXPECT_EQ(to_hex(*checked), to_hex(*c.expected));
  }
}

std::string body_of(int events) {
  std::string body;
  for (int i = 0; i < events; ++i) {
    body += hex("00 90 3C 40  10 80 3C 00");
  }
  return body;
}

const Case kFrontEnd[] = {
    {"NoArguments", {}, kExample, kUsage, -1, std::nullopt},
    {"OneArgument", {kSource}, kExample, kUsage, -1, std::nullopt},
    {"ThreeArguments",
     {kSource, kDest, "x"},
     kExample,
     kUsage,
     -1,
     std::nullopt},
    {"SameString",
     {kSource, kSource},
     kExample,
     {"error: illegal output file"},
     -2,
     kExample,
     kSource},
    {"SameStringMissingFile",
     {"none.mid", "none.mid"},
     std::nullopt,
     {"error: illegal output file"},
     -2,
     std::nullopt,
     "none.mid"},
    {"DotSlashAlias",
     {kSource, "./in.mid"},
     kExample,
     {"error: illegal output file"},
     -2,
     kExample,
     kSource},
    {"ParentDirAlias",
     {kSource, "sub/../in.mid"},
     kExample,
     {"error: illegal output file"},
     -2,
     kExample,
     kSource},
    {"HardLinkAlias",
     {kSource, "hard.mid"},
     kExample,
     {"error: illegal output file"},
     -2,
     kExample,
     kSource},
    {"MissingSource",
     {"none.mid", kDest},
     std::nullopt,
     {"error: failed to open input file"},
     -3,
     std::nullopt},
    {"MissingSourceLeavesDestAlone",
     {"none.mid", kDest},
     std::nullopt,
     {"error: failed to open input file"},
     -3,
     "old",
     kDest,
     "old"},
    {"DestInMissingFolder",
     {kSource, "nowhere/out.mid"},
     kExample,
     {"error: failed to open output file"},
     -4,
     std::nullopt,
     "nowhere/out.mid"},
    {"SuccessPrintsNothing",
     {kSource, kDest},
     kExample,
     {},
     0,
     kExampleExpanded},
    // Two different files, DEST among them existing: not one file.
    {"ExistingDestTruncated",
     {kSource, kDest},
     kExample,
     {},
     0,
     kExampleExpanded,
     kDest,
     std::string(100, 'x')},
    {"DestInSubfolder",
     {kSource, "sub/out.mid"},
     kExample,
     {},
     0,
     kExampleExpanded,
     "sub/out.mid"},
    {"UnicodeNames",
     {"F\xC3\xBCr Elise.mid",
      "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\xAE\xE6\xAD\x8C.mid"},
     kExample,
     {},
     0,
     kExampleExpanded,
     "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\xAE\xE6\xAD\x8C.mid",
     std::nullopt,
     "F\xC3\xBCr Elise.mid"},
};

// Symbolic links need privileges on Windows, and there fopen refuses a
// folder outright; on POSIX it opens one, and the first read fails.
const Case kPosixOnly[] = {
    {"SymbolicLinkAlias",
     {kSource, "link.mid"},
     kExample,
     {"error: illegal output file"},
     -2,
     kExample,
     kSource},
    {"SymbolicLinkAsSource",
     {"link.mid", kSource},
     kExample,
     {"error: illegal output file"},
     -2,
     kExample,
     kSource},
    {"FolderAsSource",
     {"sub", kDest},
     kExample,
     {"error: failed to fgetc", "error: failed to output MThd",
      "error: failed to output header"},
     -8,
     "",
     kDest,
     "old"},
};

// Windows resolves names without regard to letter case and takes the
// backslash as a separator.
const Case kWindowsOnly[] = {
    {"OtherLetterCaseAlias",
     {kSource, "IN.MID"},
     kExample,
     {"error: illegal output file"},
     -2,
     kExample,
     kSource},
    {"DotBackslashAlias",
     {kSource, ".\\in.mid"},
     kExample,
     {"error: illegal output file"},
     -2,
     kExample,
     kSource},
    {"ParentDirBackslashAlias",
     {kSource, "sub\\..\\in.mid"},
     kExample,
     {"error: illegal output file"},
     -2,
     kExample,
     kSource},
    {"FolderAsSource",
     {"sub", kDest},
     kExample,
     {"error: failed to open input file"},
     -3,
     "old",
     kDest,
     "old"},
};

const Case kHeader[] = {
    {"EmptySource",
     {kSource, kDest},
     "",
     {"error: failed to fgetc", "error: failed to output MThd",
      "error: failed to output header"},
     -8,
     ""},
    {"RiffWrapped",
     {kSource, kDest},
     "RIFF" + kExample,
     {"error: unsupported file", "error: failed to output header"},
     -5,
     "RIFF"},
    {"HeaderLength8",
     {kSource, kDest},
     hex("4D 54 68 64 00 00 00 08 00 00"),
     {"error: unsupported header size", "error: failed to output header"},
     -6,
     hex("4D 54 68 64 00 00 00 08")},
    {"Format2",
     {kSource, kDest},
     hex("4D 54 68 64 00 00 00 06 00 02 00 01"),
     {"error: unsupported format", "error: failed to output header"},
     -7,
     hex("4D 54 68 64 00 00 00 06 00 02")},
    {"FormatBytesSwapped",
     {kSource, kDest},
     hex("4D 54 68 64 00 00 00 06 01 00 00 01"),
     {"error: unsupported format", "error: failed to output header"},
     -7,
     hex("4D 54 68 64 00 00 00 06 01 00")},
    {"CutInId",
     {kSource, kDest},
     hex("4D 54 68"),
     {"error: failed to fgetc", "error: failed to output MThd",
      "error: failed to output header"},
     -8,
     hex("4D 54 68")},
    {"CutInLength",
     {kSource, kDest},
     hex("4D 54 68 64 00 00"),
     {"error: failed to fgetc", "error: failed to output header size",
      "error: failed to output header"},
     -8,
     hex("4D 54 68 64 00 00")},
    {"CutInFormat",
     {kSource, kDest},
     hex("4D 54 68 64 00 00 00 06 00"),
     {"error: failed to fgetc", "error: failed to output SMF format",
      "error: failed to output header"},
     -8,
     hex("4D 54 68 64 00 00 00 06 00")},
    {"CutInTrackCount",
     {kSource, kDest},
     hex("4D 54 68 64 00 00 00 06 00 01 00"),
     {"error: failed to fgetc", "error: failed to output track count",
      "error: failed to output header"},
     -8,
     hex("4D 54 68 64 00 00 00 06 00 01 00")},
    {"CutInDivision",
     {kSource, kDest},
     hex("4D 54 68 64 00 00 00 06 00 01 00 01 00"),
     {"error: failed to fgetc", "error: failed to output TPQN",
      "error: failed to output header"},
     -8,
     hex("4D 54 68 64 00 00 00 06 00 01 00 01 00")},
    {"NoTracksTrailingBytesIgnored",
     {kSource, kDest},
     hex("4D 54 68 64 00 00 00 06 00 00 00 00 00 60 12 34 56"),
     {},
     0,
     hex("4D 54 68 64 00 00 00 06 00 00 00 00 00 60")},
    {"TimeCodeDivisionFormat0",
     {kSource, kDest},
     hex("4D 54 68 64 00 00 00 06 00 00 00 01 E7 28") +
         smf_track(hex("00 C0 01 00 02")),
     {},
     0,
     hex("4D 54 68 64 00 00 00 06 00 00 00 01 E7 28") +
         smf_track(hex("00 C0 01 00 C0 02"))},
    {"Format0WithSeveralTracks",
     {kSource, kDest},
     hex("4D 54 68 64 00 00 00 06 00 00 00 02 00 60") +
         smf_track(hex("00 C0 01")) + smf_track(hex("00 C0 01")),
     {},
     0,
     hex("4D 54 68 64 00 00 00 06 00 00 00 02 00 60") +
         smf_track(hex("00 C0 01")) + smf_track(hex("00 C0 01"))},
    {"FewerTracksThanDeclared",
     {kSource, kDest},
     smf_header(3) + smf_track(hex("00 C0 01")) + smf_track(hex("00 C0 01")),
     track_failure({"error: failed to fgetc", "error: failed to output MTrk"},
                   2),
     -8,
     smf_header(3) + smf_track(hex("00 C0 01")) + smf_track(hex("00 C0 01"))},
    {"BytesAfterLastTrackIgnored",
     {kSource, kDest},
     kExample + "MTrkjunk",
     {},
     0,
     kExampleExpanded},
};

const Case kTracks[] = {
    {"NoRunningStatusUnchanged",
     {kSource, kDest},
     smf_header(2) + smf_track(body_of(3) + hex("00 FF 2F 00")) +
         smf_track(hex("00 F0 03 43 12 F7  00 B0 07 64  00 FF 2F 00")),
     {},
     0,
     smf_header(2) + smf_track(body_of(3) + hex("00 FF 2F 00")) +
         smf_track(hex("00 F0 03 43 12 F7  00 B0 07 64  00 FF 2F 00"))},
    {"EachTrackPatched",
     {kSource, kDest},
     smf_header(3) + smf_track(hex("00 90 3C 40  00 3E 40  00 40 40")) +
         smf_track(hex("")) + smf_track(hex("00 E0 00 40  00 7F 7F")),
     {},
     0,
     smf_header(3) + smf_track(hex("00 90 3C 40  00 90 3E 40  00 90 40 40")) +
         smf_track(hex("")) + smf_track(hex("00 E0 00 40  00 E0 7F 7F"))},
    {"RunningStatusEndsWithTrack",
     {kSource, kDest},
     smf_header(2) + smf_track(hex("00 90 3C 40")) + smf_track(hex("00 3C 00")),
     track_failure(
         {"error: invalid running status", "error: failed to output MIDI event",
          "error: failed to output event"},
         1),
     -19,
     smf_header(2) + smf_track(hex("00 90 3C 40")) +
         hex("4D 54 72 6B 00 00 00 03 00")},
    {"RunningStatusAfterSysEx",
     {kSource, kDest},
     smf_header(1) + smf_track(hex("00 90 3C 40  00 F0 01 F7  00 3C 00")),
     track_failure(
         {"error: invalid running status", "error: failed to output MIDI event",
          "error: failed to output event"},
         0),
     -19,
     smf_header(1) +
         hex("4D 54 72 6B 00 00 00 0B  00 90 3C 40  00 F0 01 F7  00")},
    {"OtherChunkAmongTracks",
     {kSource, kDest},
     smf_header(2) + smf_track(hex("00 C0 01")) + "MThd" + hex("00 00 00 00"),
     track_failure({"error: unsupported track format"}, 1),
     -10,
     smf_header(2) + smf_track(hex("00 C0 01")) + "MThd"},
    {"LengthEndsInsideEvent",
     {kSource, kDest},
     smf_header(1) + smf_track(hex("00 90 3C 40  00 3C 00"), 5),
     track_failure({"error: invalid track size"}, 0),
     -12,
     smf_header(1) + smf_track(hex("00 90 3C 40  00 90 3C 00"), 5)},
    // The next chunk's "MT" is read as a delta time and a program change
    // relying on running status, which crosses the declared end.
    {"LengthRunsIntoNextChunk",
     {kSource, kDest},
     smf_header(2) + smf_track(hex("00 C0 01"), 4) + smf_track(hex("00 C0 01")),
     track_failure({"error: invalid track size"}, 0),
     -12,
     smf_header(2) + smf_track(hex("00 C0 01  4D C0 54"), 4)},
    {"LengthBeyondEndOfInput",
     {kSource, kDest},
     smf_header(1) + smf_track(hex("00 C0 01"), 9),
     track_failure({"error: fgetc failure", "error: failed to output time"}, 0),
     -8,
     smf_header(1) + smf_track(hex("00 C0 01"), 9)},
    {"NoteCutShortInSecondTrack",
     {kSource, kDest},
     smf_header(2) + kExample.substr(14) + smf_track(hex("00 90 3C"), 4),
     track_failure(
         {"error: fgetc failure", "error: failed to output MIDI message",
          "error: failed to output channel message",
          "error: failed to output MIDI message",
          "error: failed to output event"},
         1),
     -8,
     smf_header(2) + kExampleExpanded.substr(14) +
         smf_track(hex("00 90 3C"), 4)},
    {"DeltaTimePastFourBytes",
     {kSource, kDest},
     smf_header(1) + hex("4D 54 72 6B 00 00 00 04 80 80 80 80"),
     track_failure(
         {"error: illegal length format", "error: failed to output time"}, 0),
     -17,
     smf_header(1) + hex("4D 54 72 6B 00 00 00 04 80 80 80 80")},
    {"TimingClockInTrack",
     {kSource, kDest},
     smf_header(1) + smf_track(hex("00 C0 01  00 F8  00 FF 2F 00")),
     track_failure({"error: unsupported MIDI event",
                    "error: failed to output sysex or meta message",
                    "error: failed to output MIDI message",
                    "error: failed to output event"},
                   0),
     -20,
     smf_header(1) + smf_track(hex("00 C0 01  00 F8"), 9)},
};

std::string case_name(const testing::TestParamInfo<Case> &info) {
  return info.param.name;
}

// The example shipped for the README: six events gain their status byte.
TEST(Example, ExpandsToTheShippedExpansion) {
  TempDir dir;
  const std::string examples = SMFEXPAND_EXAMPLES;
  const ToolRun run =
      run_tool(SMFEXPAND_BINARY, {examples + "/scale.mid", dir.file("out.mid")},
               dir.path);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);
  const auto source = read_file(examples + "/scale.mid");
  const auto expected = read_file(examples + "/scale-expanded.mid");
  ASSERT_TRUE(source && expected);
  EXPECT_EQ(expected->size(), source->size() + 6);
  EXPECT_EQ(read_file(dir.file("out.mid")), expected);
}

INSTANTIATE_TEST_SUITE_P(FrontEnd, EndToEnd, testing::ValuesIn(kFrontEnd),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Header, EndToEnd, testing::ValuesIn(kHeader),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Tracks, EndToEnd, testing::ValuesIn(kTracks),
                         case_name);
#if defined(_WIN32)
// Said once in the run, so that the cases left out are not left out
// silently.
TEST(PosixOnly, LeftOutOnWindows) {
  GTEST_SKIP() << "the cases for /dev/full, FIFOs, symbolic links and the "
                  "4 GiB overflow through /dev/stdin need POSIX";
}
INSTANTIATE_TEST_SUITE_P(Windows, EndToEnd, testing::ValuesIn(kWindowsOnly),
                         case_name);
#else
INSTANTIATE_TEST_SUITE_P(Posix, EndToEnd, testing::ValuesIn(kPosixOnly),
                         case_name);
#endif

}  // namespace
