// Readers of MIDI files that nobody here wrote, as oracles: for every input
// that copies, midicsv prints the same text for SOURCE and DEST, TiMidity++
// renders the same sound from both where a note is heard, and expanding
// DEST again changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "tests/support/bytes.h"
#include "tests/support/fixtures.h"
#include "tests/support/midi_generator.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch.h"
#include "tests/support/smf_bytes.h"

namespace {

constexpr int kGenerated = 40;

// TiMidity++ renders raw 16-bit mono PCM; the first seconds are compared.
// (At 8 kHz this TiMidity++ 2.14 crashes on some of the generated files.)
constexpr int kRate = 22050;
constexpr int kSeconds = 4;
constexpr std::size_t kWindowBytes = 2 * kRate * kSeconds;
// TiMidity++ dithers, so silence is a few units either side of 0; a note
// at any velocity that is heard at all peaks far above this.
constexpr int kSilence = 64;

ToolRun midicsv(const std::string &file, const std::string &cwd) {
  return run_tool(MIDICSV, {file}, cwd);
}

struct Render {
  bool ok;
  std::string problem;  // why not ok
  std::string sound;    // the rendered window
};

// The words before TiMidity++ on its command line. HOME is the scratch
// folder, so that no ~/.timidity.cfg is read. Where setarch can, the
// addresses are not randomised: TiMidity++ 2.14 reads memory it has not
// set while it plays some files, and what it finds there (left by its
// configuration, which always begins with the system's) moves with them.
const std::vector<std::string> &timidity_launcher(const std::string &cwd) {
  static const std::vector<std::string> fixed = [&] {
    const std::string setarch = SETARCH;
    if (!setarch.empty() &&
        run_tool(setarch, {"-R", "true"}, cwd).status == 0) {
      return std::vector<std::string>{setarch, "-R"};
    }
    std::printf("addresses stay randomised for TiMidity++: %s\n",
                setarch.empty() ? "no setarch" : "setarch -R is refused here");
    return std::vector<std::string>{};
  }();
  return fixed;
}

// TiMidity++ prints what it plays on standard output when it writes to a
// file; on standard error only what goes wrong. Its configuration is the
// tests' own, which maps every instrument.
ToolRun run_timidity(const std::string &file, const std::string &cwd) {
  std::vector<std::string> args = {"HOME=" + cwd};
  const std::vector<std::string> &launcher = timidity_launcher(cwd);
  args.insert(args.end(), launcher.begin(), launcher.end());
  args.insert(args.end(), {TIMIDITY, "-c", TIMIDITY_CONFIG, "-Or", "-s",
                           std::to_string(kRate), "--output-mono",
                           "--output-16bit", "-o", "render.raw", file});
  return run_tool("/usr/bin/env", args, cwd);
}

// What TiMidity++ says on standard error whatever it plays: its complaints
// about the system's own configuration (Debian's default one names a sound
// font that may not be installed), learned from a file without tracks.
const std::set<std::string> &timidity_startup_lines() {
  static const std::set<std::string> lines = [] {
    TempDir dir;
    write_file(dir.file("empty.mid"), smf_header(0));
    const ToolRun run = run_timidity("empty.mid", dir.path);
    const std::vector<std::string> printed = lines_of(run.err);
    return std::set<std::string>(printed.begin(), printed.end());
  }();
  return lines;
}

Render render(const std::string &file, const std::string &cwd) {
  const ToolRun run = run_timidity(file, cwd);
  if (run.status != 0) {
    return {false,
            "TiMidity++ ended with " + std::to_string(run.status) + ": " +
                run.err + run.out,
            ""};
  }
  for (const std::string &line : lines_of(run.err)) {
    if (timidity_startup_lines().count(line) == 0) {
      return {false, "TiMidity++ said: " + line, ""};
    }
  }
  std::string sound = read_file(cwd + "/render.raw").value_or("");
  if (sound.size() > kWindowBytes) {
    sound.resize(kWindowBytes);
  }
  return {true, "", sound};
}

int loudest(const std::string &sound) {
  int peak = 0;
  for (std::size_t i = 0; i + 1 < sound.size(); i += 2) {
    const auto sample = static_cast<std::int16_t>(
        static_cast<unsigned char>(sound[i]) |
        static_cast<unsigned char>(sound[i + 1]) << 8);
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  return peak;
}

std::vector<Fixture> copying_fixtures() {
  std::vector<Fixture> copying;
  for (const Fixture &f : whole_file_fixtures(SMFEXPAND_EXAMPLES, kGenerated)) {
    if (f.code == 0) {
      copying.push_back(f);
    }
  }
  return copying;
}

// Whether every declared track ends with an end-of-track event (FF 2F 00).
// Both readers stop a track only there and read on past its length
// without one, into whatever follows; the copier needs none.
bool every_track_ended(const std::string &file) {
  std::size_t chunk = 14;
  for (std::size_t track = 0; track < big_endian_at(file, 10, 2); ++track) {
    const std::size_t length = big_endian_at(file, chunk + 4, 4);
    const std::size_t end = chunk + 8 + length;
    if (end > file.size() || length < 3 ||
        file.compare(end - 3, 3, "\xFF\x2F\x00", 3) != 0) {
      return false;
    }
    chunk = end;
  }
  return true;
}

// When, in seconds, the first note-on with a velocity above 0 sounds; a
// large number for a file without one. A small reader of the tests' own,
// for valid files (which the fixtures that copy are): tempo changes are
// taken from every track, as a format 1 file may hold them anywhere.
double first_note_seconds(const std::string &file) {
  const std::size_t division = big_endian_at(file, 12, 2);
  std::map<std::uint64_t, std::uint32_t> tempo_at;  // tick -> us per beat
  std::uint64_t first_note = UINT64_MAX;
  std::size_t chunk = 14;
  for (std::size_t track = 0; track < big_endian_at(file, 10, 2); ++track) {
    const std::size_t end = chunk + 8 + big_endian_at(file, chunk + 4, 4);
    std::size_t at = chunk + 8;
    std::uint64_t tick = 0;
    int status = 0;
    while (at < end) {
      tick += varlen_at(file, at, file.size()).value_or(0);
      if (static_cast<unsigned char>(file[at]) & 0x80) {
        status = static_cast<unsigned char>(file[at++]);
      }
      if (status == 0xFF) {
        const int type = static_cast<unsigned char>(file[at++]);
        const std::uint32_t length =
            varlen_at(file, at, file.size()).value_or(0);
        if (type == kSetTempo && length == 3) {
          tempo_at[tick] =
              static_cast<std::uint32_t>(big_endian_at(file, at, 3));
        }
        at += length;
      } else if (status == 0xF0 || status == 0xF7) {
        at += varlen_at(file, at, file.size()).value_or(0);
      } else {
        const bool note_on = (status & 0xF0) == 0x90 && file[at + 1] != '\0';
        if (note_on) {
          first_note = std::min(first_note, tick);
        }
        at += (status & 0xE0) == 0xC0 ? 1 : 2;
      }
    }
    chunk = end;
  }
  if (first_note == UINT64_MAX) {
    return 1e9;
  }
  if (division & 0x8000) {  // SMPTE: frames per second, ticks per frame
    const int fps = 256 - static_cast<int>(division >> 8);
    return static_cast<double>(first_note) / (fps * (division & 0xFF));
  }
  double seconds = 0;
  std::uint64_t tick = 0;
  std::uint32_t tempo = 500000;
  for (const auto &[at, next] : tempo_at) {
    if (at >= first_note) {
      break;
    }
    seconds += static_cast<double>(at - tick) * tempo / 1e6 / division;
    tick = at;
    tempo = next;
  }
  return seconds +
         static_cast<double>(first_note - tick) * tempo / 1e6 / division;
}

// A note heard inside the window: it starts at least a second before the
// window ends.
bool heard_in_window(const std::string &file) {
  return first_note_seconds(file) < kSeconds - 1;
}

class Readers : public testing::TestWithParam<Fixture> {};

TEST_P(Readers, FindSourceAndDestTheSame) {
  if (!every_track_ended(GetParam().bytes)) {
    GTEST_SKIP() << "a track without an end-of-track event: the readers "
                    "would read on past its length";
  }
  TempDir dir;
  write_file(dir.file("source.mid"), GetParam().bytes);
  const ToolRun copy =
      run_target(SMFEXPAND_BINARY, {"source.mid", "dest.mid"}, dir.path);
  ASSERT_EQ(copy.status, 0) << copy.out;

  const ToolRun source_csv = midicsv("source.mid", dir.path);
  const ToolRun dest_csv = midicsv("dest.mid", dir.path);
  EXPECT_EQ(source_csv.status, 0) << source_csv.err;
  EXPECT_EQ(dest_csv.status, 0) << dest_csv.err;
  EXPECT_EQ(source_csv.err, "");
  EXPECT_EQ(dest_csv.err, "");
  // The header line and the end-of-file line at least: midicsv read it.
  EXPECT_GE(lines_of(source_csv.out).size(), 2u) << source_csv.out;
  EXPECT_EQ(lines_of(source_csv.out), lines_of(dest_csv.out));

  const ToolRun again =
      run_target(SMFEXPAND_BINARY, {"dest.mid", "again.mid"}, dir.path);
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(read_file(dir.file("again.mid")), read_file(dir.file("dest.mid")));

  if (!heard_in_window(GetParam().bytes)) {
    std::printf("[ midicsv only ] no note-on is heard in the first %d s\n",
                kSeconds);
    return;
  }
  const Render source_sound = render("source.mid", dir.path);
  const Render source_again = render("source.mid", dir.path);
  const Render dest_sound = render("dest.mid", dir.path);
  ASSERT_TRUE(source_sound.ok) << source_sound.problem;
  ASSERT_TRUE(source_again.ok) << source_again.problem;
  ASSERT_TRUE(dest_sound.ok) << dest_sound.problem;
  EXPECT_GT(loudest(source_sound.sound), kSilence)
      << "a note starts inside the window, and TiMidity++ rendered silence";
  // A different sound from DEST says something only if SOURCE sounds the
  // same each time, which TiMidity++ does not promise (see above).
  if (source_sound.sound != source_again.sound) {
    GTEST_SKIP() << "TiMidity++ renders SOURCE differently from run to run "
                    "on this machine: the sound is not compared";
  }
  EXPECT_TRUE(source_sound.sound == dest_sound.sound)
      << "TiMidity++ renders SOURCE and DEST differently";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Readers,
                         testing::ValuesIn(copying_fixtures()),
                         [](const testing::TestParamInfo<Fixture> &info) {
                           return info.param.name;
                         });

// The oracles must see something: midicsv reads the notes of the example,
// TiMidity++ (with its patches) makes them heard, and most fixtures are
// heard.
TEST(ReadersThemselves, ReadAndHearTheExample) {
  TempDir dir;
  const std::string example = SMFEXPAND_EXAMPLES "/scale.mid";
  const ToolRun csv = midicsv(example, dir.path);
  EXPECT_NE(csv.out.find("Note_on_c, 0, 60, 64"), std::string::npos) << csv.out;
  const Render sound = render(example, dir.path);
  ASSERT_TRUE(sound.ok) << sound.problem;
  EXPECT_GT(sound.sound.size(), std::size_t{kRate});
  EXPECT_GT(loudest(sound.sound), kSilence)
      << "TiMidity++ rendered silence: are its patches installed?";
}

TEST(ReadersThemselves, SilenceIsTold) {
  TempDir dir;
  write_file(dir.file("rest.mid"),
             smf_header(1) + smf_track(hex("00 C0 00  60 FF 2F 00")));
  const Render sound = render("rest.mid", dir.path);
  ASSERT_TRUE(sound.ok) << sound.problem;
  EXPECT_GT(sound.sound.size(), 0u);
  EXPECT_LE(loudest(sound.sound), kSilence);
  EXPECT_FALSE(
      heard_in_window(smf_header(1) + smf_track(hex("00 C0 00  60 FF 2F 00"))));
}

TEST(ReadersThemselves, MostFixturesAreHeard) {
  int heard = 0;
  int read = 0;
  for (const Fixture &f : copying_fixtures()) {
    if (every_track_ended(f.bytes)) {
      ++read;
      heard += heard_in_window(f.bytes);
    }
  }
  std::printf("%d of %d fixtures read by both readers are heard\n", heard,
              read);
  EXPECT_GE(heard, kGenerated * 3 / 4);
}

// The small reader of the tests finds notes where they are.
TEST(ReadersThemselves, FirstNoteIsFoundInTime) {
  const struct {
    std::string file;
    double seconds;
  } cases[] = {
      {smf_header(1) + smf_track(hex("60 90 3C 40  00 FF 2F 00")), 0.5},
      // A note-on at velocity 0 is a note-off.
      {smf_header(1) + smf_track(hex("00 90 3C 00  60 3C 40")), 0.5},
      // Twice as slow from tick 48 on.
      {smf_header(2) + smf_track(hex("30 FF 51 03 0F 42 40")) +
           smf_track(hex("60 90 3C 40")),
       0.25 + 0.5},
      // 25 frames of 40 ticks a second.
      {hex("4D 54 68 64 00 00 00 06 00 00 00 01 E7 28") +
           smf_track(hex("83 74 90 3C 40")),
       0.5},
  };
  for (const auto &c : cases) {
    EXPECT_DOUBLE_EQ(first_note_seconds(c.file), c.seconds) << to_hex(c.file);
  }
}

// The generated inputs hold every kind of event the copier tells apart.
TEST(ReadersThemselves, GeneratedFilesHoldEveryKindOfEvent) {
  Generator generator(20261223, true);
  std::set<std::string> kinds;
  for (int file = 0; file < kGenerated; ++file) {
    for (const std::vector<Event> &track : generate_file(generator).tracks) {
      std::uint8_t in_force = 0;
      for (const Event &e : track) {
        if (e.status < 0xF0) {
          kinds.insert((e.status & 0xE0) == 0xC0 ? "one data byte"
                                                 : "two data bytes");
          if (e.status == in_force) {
            kinds.insert("running status");
          }
        }
        if (e.status == 0xF0 || e.status == 0xF7 || e.status == 0xFF) {
          kinds.insert(std::to_string(e.status));
        }
        if (e.delta.size() > 1 && e.delta.front() == 0x80) {
          kinds.insert("non-minimal delta time");
        }
        in_force = e.status;
      }
    }
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"one data byte", "two data bytes",
                                          "running status", "240", "247", "255",
                                          "non-minimal delta time"}));
}

}  // namespace
