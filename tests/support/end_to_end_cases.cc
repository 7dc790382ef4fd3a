/*
 * Holds the tables of end-to-end cases for smfexpand and lays out the files that a case needs. A
 * case joins the arguments and the source's bytes with the expected error lines, exit code and
 * file contents. The tables are grouped by what they exercise: the command line and file names,
 * the header, the tracks, and what differs by platform. platform_cases joins those that apply to
 * the running platform, and lay_out_case prepares a folder for one of them before the program is
 * run there.
 */
#include "tests/support/end_to_end_cases.h"

#include <filesystem>

#include "tests/support/bytes.h"
#include "tests/support/platform_facts.h"
#include "tests/support/scratch.h"
#include "tests/support/smf_bytes.h"

namespace {

// Expected when the number of arguments is not two, together with code -1.
const std::vector<std::string> kUsage = {"smfexpand version " SMFEXPAND_VERSION,
                                         "usage: smfexpand SOURCE DEST"};

// Errors are listed from the innermost cause outwards, so the line naming the track goes last.
// Tracks count from 0: a failure in the second track ends with "error: failed to output track 1".
std::vector<std::string> track_failure(std::vector<std::string> inner,
                                       int track) {
  inner.push_back("error: failed to output track " + std::to_string(track));
  return inner;
}

// The bytes a C runtime's text mode changes: CR LF becomes LF, and 0x1A
// ends the input. Here inside a system exclusive message, inside a meta
// event, as data bytes (of running-status events too) and as delta times.
const std::string kTextModeBody =
    hex("00 F0 05 0D 0A 1A 0D F7  00 FF 01 03 0D 0A 1A  00 90 0D 0A") +
    hex("00 1A 0D  00 B0 0A 1A  00 0A 0D  0D 80 0D 0A  0A 0D 1A  00 FF 2F 00");
// Three events of the body rely on running status and gain their status byte here: 00 1A 0D gains
// 90, 00 0A 0D gains B0, and 0A 0D 1A gains 80. The rest is unchanged, so this is three bytes
// longer.
const std::string kTextModeExpanded =
    hex("00 F0 05 0D 0A 1A 0D F7  00 FF 01 03 0D 0A 1A  00 90 0D 0A") +
    hex("00 90 1A 0D  00 B0 0A 1A  00 B0 0A 0D  0D 80 0D 0A  0A 80 0D 1A") +
    hex("00 FF 2F 00");

// SOURCE larger than the stream buffers.
constexpr int kManyNotes = 100000;

// Each round adds two events, a note on and a note off 16 ticks later, both with their status
// byte: body_of(3) is 24 bytes with six events. Nothing here can be expanded, and the end-of-track
// event is left to the caller.
std::string body_of(int events) {
  std::string body;
  for (int i = 0; i < events; ++i) {
    body += hex("00 90 3C 40  10 80 3C 00");
  }
  return body;
}

}  // namespace

// The same notes with or without running status, so that one call gives a source and the other its
// expected expansion. The first note has its status byte either way, since running status needs
// one to refer to. notes(3, true) is 4 + 2 * 3 + 4 = 14 bytes, and notes(3, false) is 4 + 2 * 4 +
// 4 = 16.
std::string notes(int count, bool running_status) {
  std::string body = hex("00 90 3C 40");
  for (int i = 1; i < count; ++i) {
    body += running_status ? hex("00 3C 40") : hex("00 90 3C 40");
  }
  return body + hex("00 FF 2F 00");
}

// Cases about the arguments and the files they name. After the name come the arguments, the
// source's bytes, the error lines, the exit code and the bytes expected afterwards. Then, where
// the defaults do not do, come the file those bytes are expected in, what DEST held before, and
// the source's name. A source of nullopt means that none is written, and an expected nullopt that
// no file is to be there.
const std::vector<Case> &front_end_cases() {
  // The alias cases expect the source still whole with code -2: opening DEST for writing would
  // empty it, so the two names must be found to be one file before that. SameStringMissingFile
  // wants equal names refused even when no such file exists. MissingSourceLeavesDestAlone keeps
  // "old" in DEST, which holds only if the source is opened first.
  static const std::vector<Case> cases = {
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
      // A folder too has one identity under two names; DEST is not made.
      {"FolderUnderTwoNames",
       {"sub", "./sub"},
       kExample,
       {"error: illegal output file"},
       -2,
       std::nullopt},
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
       {u8"Für Elise.mid", u8"日本の歌.mid"},
       kExample,
       {},
       0,
       kExampleExpanded,
       u8"日本の歌.mid",
       std::nullopt,
       u8"Für Elise.mid"},
  };
  return cases;
}

// Symbolic links need privileges on Windows, and there fopen refuses a
// folder outright; on POSIX it opens one, and the first read fails.
static const std::vector<Case> &posix_only_cases() {
  // In FolderAsSource the source does open, so DEST is opened and emptied before the read fails:
  // its "old" becomes "", with code -8. SymbolicLinkAsSource has the link as source and the real
  // file as DEST, so both directions of the alias are tried.
  static const std::vector<Case> cases = {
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
  return cases;
}

// Windows resolves names without regard to letter case and takes the
// backslash as a separator.
static const std::vector<Case> &windows_only_cases() {
  // Here FolderAsSource fails when the source is opened, with code -3, so DEST is not touched and
  // keeps "old".
  static const std::vector<Case> cases = {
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
      {"FolderUnderTwoNamesBackslash",
       {"sub", ".\\sub"},
       kExample,
       {"error: illegal output file"},
       -2,
       std::nullopt},
      {"FolderAsSource",
       {"sub", kDest},
       kExample,
       {"error: failed to open input file"},
       -3,
       "old",
       kDest,
       "old"},
  };
  return cases;
}

// Cases about the first 14 bytes of the file: id, length, format, track count and division. The
// output is written as the input is read, so a failed case expects the bytes copied up to the
// failure, the rejected field included. HeaderLength8, for one, leaves the 8 bytes of id and
// length and nothing of the format that follows.
const std::vector<Case> &header_cases() {
  // FormatBytesSwapped has 01 00, which is 256 read high byte first but an acceptable 1 read the
  // wrong way round, so it catches a mistake in byte order. In FewerTracksThanDeclared the header
  // promises 3 tracks and 2 follow, so the failure names track 2, the third. The division is
  // copied as it stands, whether it counts ticks (00 60) or has the top bit of the time-code form
  // (E7 28).
  static const std::vector<Case> cases = {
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
  return cases;
}

// Cases about the events and the length of each track. A track that succeeds has its length
// corrected for the added status bytes: the first of EachTrackPatched grows from 10 bytes to 12. A
// track that fails keeps the length the source declared, which is why expected outputs pass a
// length to smf_track or spell out the chunk in hex. Tracks finished before the failure stay
// complete in the output.
const std::vector<Case> &track_cases() {
  // What a failing event leaves behind depends on where it is refused. A data byte without a
  // running status is not written, so only its delta time 00 remains, while the status F8 of
  // TimingClockInTrack is written before it is refused. Running status must not outlast a system
  // exclusive message or the end of a track. NoteCutShortInSecondTrack uses substr(14) to drop the
  // 14 header bytes of kExample and put its track behind a header that declares two.
  static const std::vector<Case> cases = {
      {"TextModeBytes",
       {kSource, kDest},
       smf_header(1) + smf_track(kTextModeBody),
       {},
       0,
       smf_header(1) + smf_track(kTextModeExpanded)},
      {"LargerThanStreamBuffers",
       {kSource, kDest},
       smf_header(1) + smf_track(notes(kManyNotes, true)),
       {},
       0,
       smf_header(1) + smf_track(notes(kManyNotes, false))},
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
       smf_header(2) + smf_track(hex("00 90 3C 40")) +
           smf_track(hex("00 3C 00")),
       track_failure({"error: invalid running status",
                      "error: failed to output MIDI event",
                      "error: failed to output event"},
                     1),
       -19,
       smf_header(2) + smf_track(hex("00 90 3C 40")) +
           hex("4D 54 72 6B 00 00 00 03 00")},
      {"RunningStatusAfterSysEx",
       {kSource, kDest},
       smf_header(1) + smf_track(hex("00 90 3C 40  00 F0 01 F7  00 3C 00")),
       track_failure({"error: invalid running status",
                      "error: failed to output MIDI event",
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
       smf_header(2) + smf_track(hex("00 C0 01"), 4) +
           smf_track(hex("00 C0 01")),
       track_failure({"error: invalid track size"}, 0),
       -12,
       smf_header(2) + smf_track(hex("00 C0 01  4D C0 54"), 4)},
      {"LengthBeyondEndOfInput",
       {kSource, kDest},
       smf_header(1) + smf_track(hex("00 C0 01"), 9),
       track_failure({"error: fgetc failure", "error: failed to output time"},
                     0),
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
  return cases;
}

// Chosen at run time, so both tables are compiled on every platform and neither can stop building
// unnoticed.
const std::vector<Case> &platform_only_cases() {
  return kPosix ? posix_only_cases() : windows_only_cases();
}

// All the cases for this platform in one list, copied from the tables. Both platform tables have a
// FolderAsSource, but only one table is taken, so the name occurs once.
std::vector<Case> platform_cases() {
  std::vector<Case> cases;
  // A list of pointers, since a braced list of the vectors themselves would copy each table first.
  for (const auto *table : {&front_end_cases(), &header_cases(), &track_cases(),
                            &platform_only_cases()}) {
    cases.insert(cases.end(), table->begin(), table->end());
  }
  return cases;
}

// Prepares `dir` for the case: the source with its links, the folder "sub", and an older DEST if
// the case has one. The result tells which links could be made, because a file system or missing
// privileges may refuse them, and that is recorded here without throwing. Without a source no link
// is tried.
CaseLinks lay_out_case(const Case &c, const std::string &dir) {
  namespace fs = std::filesystem;
  // The names are UTF-8, as in the UnicodeNames case; u8path keeps them intact on Windows, where a
  // plain narrow string is not taken as UTF-8.
  const fs::path folder = fs::u8path(dir);
  CaseLinks links;
  std::error_code error;
  if (c.source) {
    write_file(dir + "/" + c.source_name, *c.source);
    // A hard link needs an existing file, so the source is written first.
    fs::create_hard_link(folder / fs::u8path(c.source_name),
                         folder / "hard.mid", error);
    links.hard = !error;
    if (kPosix) {
      // The target is a relative name, which is resolved from the link's own folder, so the link
      // works wherever `dir` is. It names kSource, not c.source_name; creating a symbolic link
      // does not require that its target exists.
      fs::create_symlink(kSource, folder / "link.mid", error);
      links.symbolic = !error;
    }
  }
  // Made for every case: "sub/../in.mid" resolves on POSIX only if "sub" exists, and other cases
  // use the folder as source or write into it.
  fs::create_directory(folder / "sub", error);
  // Written under kDest, whatever DEST the arguments name.
  if (c.old_dest) {
    write_file(dir + "/" + kDest, *c.old_dest);
  }
  return links;
}
