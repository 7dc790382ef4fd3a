// Readers of MIDI files that nobody here wrote, as oracles: for every input
// that copies, midicsv prints the same text for SOURCE and DEST, TiMidity++
// renders the same sound from both, and expanding DEST again changes
// nothing.
#include <gtest/gtest.h>

#include <set>

#include "tests/fixtures.h"
#include "tests/midi_generator.h"
#include "tests/support.h"

namespace {

constexpr int kGenerated = 40;

// TiMidity++ renders raw 16-bit mono PCM at a low rate; only the first
// seconds are kept, since a random delta time can leave minutes of silence.
constexpr int kRate = 8000;
constexpr int kSeconds = 4;

ToolRun shell(const std::string &script, const std::string &file,
              const std::string &cwd) {
  return run_tool("/bin/sh", {"-c", script, "sh", file}, cwd);
}

ToolRun midicsv(const std::string &file, const std::string &cwd) {
  return shell("exec '" MIDICSV "' \"$1\"", file, cwd);
}

std::string render(const std::string &file, const std::string &cwd) {
  const std::string script =
      "'" TIMIDITY "' -c " TIMIDITY_CONFIG " -Or -s " + std::to_string(kRate) +
      " --output-mono --output-16bit -o - \"$1\" 2>/dev/null | head -c " +
      std::to_string(2 * kRate * kSeconds);
  return shell(script, file, cwd).out;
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

std::size_t be(const std::string &file, std::size_t at, int width) {
  std::size_t value = 0;
  for (int i = 0; i < width; ++i) {
    value = value << 8 | static_cast<unsigned char>(file[at + i]);
  }
  return value;
}

// Whether every declared track ends with an end-of-track event (FF 2F 00).
// Both readers stop a track only there and read on past its length
// without one, into whatever follows; the copier needs none.
bool every_track_ended(const std::string &file) {
  std::size_t chunk = 14;
  for (std::size_t track = 0; track < be(file, 10, 2); ++track) {
    const std::size_t length = be(file, chunk + 4, 4);
    const std::size_t end = chunk + 8 + length;
    if (end > file.size() || length < 3 ||
        file.compare(end - 3, 3, "\xFF\x2F\x00", 3) != 0) {
      return false;
    }
    chunk = end;
  }
  return true;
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
      run_tool(SMFEXPAND_BINARY, {"source.mid", "dest.mid"}, dir.path);
  ASSERT_EQ(copy.status, 0) << copy.out;

  const ToolRun source_csv = midicsv("source.mid", dir.path);
  const ToolRun dest_csv = midicsv("dest.mid", dir.path);
  EXPECT_EQ(source_csv.status, dest_csv.status);
  EXPECT_EQ(source_csv.err, dest_csv.err);
  EXPECT_EQ(lines_of(source_csv.out), lines_of(dest_csv.out));

  EXPECT_TRUE(render("source.mid", dir.path) == render("dest.mid", dir.path))
      << "TiMidity++ renders SOURCE and DEST differently";

  const ToolRun again =
      run_tool(SMFEXPAND_BINARY, {"dest.mid", "again.mid"}, dir.path);
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(read_file(dir.file("again.mid")), read_file(dir.file("dest.mid")));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Readers,
                         testing::ValuesIn(copying_fixtures()),
                         [](const testing::TestParamInfo<Fixture> &info) {
                           return info.param.name;
                         });

// The oracles must see something: midicsv reads the notes of the example,
// and TiMidity++ (with its patches) makes them heard.
TEST(ReadersThemselves, ReadAndHearTheExample) {
  TempDir dir;
  const std::string example = SMFEXPAND_EXAMPLES "/scale.mid";
  const ToolRun csv = midicsv(example, dir.path);
  EXPECT_NE(csv.out.find("Note_on_c, 0, 60, 64"), std::string::npos) << csv.out;
  const std::string sound = render(example, dir.path);
  EXPECT_GT(sound.size(), std::size_t{kRate});
  EXPECT_NE(sound.find_first_not_of('\0'), std::string::npos)
      << "TiMidity++ rendered silence: are its patches installed?";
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
