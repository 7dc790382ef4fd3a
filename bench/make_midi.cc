// Writes a large, running-status-heavy Standard MIDI File for benchmarks:
//   make_midi SIZE_BYTES SEED OUTPUT
// Sixteen tracks of notes, one channel each, where most events rely on
// running status; note-offs, controller and program changes, text meta
// events and system exclusive messages break the run now and then, as in
// sequencer output (about four events in five rely on running status). Prints
// the share of events that rely on running status.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int kTracks = 16;

void put_be(std::string &out, std::uint32_t value, int width) {
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

void put_varlen(std::string &out, std::uint32_t value) {
  char groups[4];
  int n = 0;
  do {
    groups[n++] = static_cast<char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n-- > 0) {
    out.push_back(static_cast<char>(groups[n] | (n > 0 ? 0x80 : 0)));
  }
}

struct Counts {
  std::uint64_t events = 0;
  std::uint64_t running = 0;
};

std::string make_track(int channel, std::size_t target, std::mt19937 &random,
                       Counts &counts) {
  std::string body;
  int in_force = -1;
  auto channel_event = [&](int status, int first, int second, bool two) {
    put_varlen(body, random() % 4 == 0 ? 96 + random() % 300 : random() % 40);
    if (status == in_force) {
      ++counts.running;
    } else {
      body.push_back(static_cast<char>(status));
      in_force = status;
    }
    body.push_back(static_cast<char>(first));
    if (two) {
      body.push_back(static_cast<char>(second));
    }
    ++counts.events;
  };
  while (body.size() < target) {
    const unsigned roll = random() % 1000;
    if (roll < 3) {
      put_varlen(body, 0);
      body += "\xFF\x01";
      const std::string text = "benchmark text event";
      put_varlen(body, static_cast<std::uint32_t>(text.size()));
      body += text;
      in_force = 0xFF;
      ++counts.events;
    } else if (roll < 5) {
      put_varlen(body, 0);
      body += "\xF0\x05\x7E\x7F\x09\x01\xF7";
      in_force = 0xF0;
      ++counts.events;
    } else if (roll < 50) {
      channel_event(0xB0 | channel, static_cast<int>(random() % 120),
                    static_cast<int>(random() % 128), true);
    } else if (roll < 55) {
      channel_event(0xC0 | channel, static_cast<int>(random() % 128), 0, false);
    } else {
      // A note: on, then off as a note-on of velocity 0 (continuing the run)
      // or, one time in five, as an explicit note-off (breaking it).
      const int note = 36 + static_cast<int>(random() % 60);
      channel_event(0x90 | channel, note, 40 + static_cast<int>(random() % 80),
                    true);
      const bool note_off = random() % 5 == 0;
      channel_event((note_off ? 0x80 : 0x90) | channel, note, note_off ? 64 : 0,
                    true);
    }
  }
  put_varlen(body, 0);
  body += std::string("\xFF\x2F\x00", 3);
  ++counts.events;
  return body;
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_midi SIZE_BYTES SEED OUTPUT\n");
    return 2;
  }
  const std::size_t size = std::strtoull(argv[1], nullptr, 10);
  std::mt19937 random(
      static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
  std::FILE *out = std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  std::string header = "MThd";
  put_be(header, 6, 4);
  put_be(header, 1, 2);
  put_be(header, kTracks, 2);
  put_be(header, 480, 2);
  std::fwrite(header.data(), 1, header.size(), out);

  Counts counts;
  const std::size_t per_track = size / kTracks > 16 ? size / kTracks - 16 : 1;
  for (int t = 0; t < kTracks; ++t) {
    const std::string body = make_track(t, per_track, random, counts);
    std::string chunk = "MTrk";
    put_be(chunk, static_cast<std::uint32_t>(body.size()), 4);
    std::fwrite(chunk.data(), 1, chunk.size(), out);
    std::fwrite(body.data(), 1, body.size(), out);
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  std::printf("%s: %llu events, %.1f%% relying on running status\n", argv[3],
              static_cast<unsigned long long>(counts.events),
              100.0 * static_cast<double>(counts.running) /
                  static_cast<double>(counts.events));
  return 0;
}
