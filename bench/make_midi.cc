// Writes large, running-status-heavy Standard MIDI Files for benchmarks:
//   make_midi SIZE_BYTES SEED OUTPUT
//   make_midi --tree FILES FOLDERS TOTAL_BYTES SEED FOLDER
// Each file has tracks of notes, one channel each, where most events rely
// on running status; note-offs, controller and program changes, text meta
// events and system exclusive messages break the run now and then, as in
// sequencer output (about four events in five rely on running status).
// The first form writes one file of sixteen tracks. The second writes a
// collection: FILES files spread over FOLDERS folders (folder-NN/), of
// 1 to 16 tracks each and sizes spread as collections' are (most of a few
// KiB to 100 KiB, one in fifty up to 1 MiB, one in a thousand of several
// MiB), scaled to TOTAL_BYTES in all; one file in a thousand is damaged so
// that the copier refuses it, and each folder holds a text file too. Both
// print the share of events that rely on running status.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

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

std::string make_file(std::size_t size, int tracks, std::mt19937 &random,
                      Counts &counts) {
  std::string file = "MThd";
  put_be(file, 6, 4);
  put_be(file, 1, 2);
  put_be(file, static_cast<std::uint32_t>(tracks), 2);
  put_be(file, 480, 2);
  const std::size_t per_track = size / tracks > 16 ? size / tracks - 16 : 1;
  for (int t = 0; t < tracks; ++t) {
    const std::string body = make_track(t, per_track, random, counts);
    file += "MTrk";
    put_be(file, static_cast<std::uint32_t>(body.size()), 4);
    file += body;
  }
  return file;
}

bool write_file(const std::string &path, const std::string &bytes) {
  std::FILE *out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  if (std::fclose(out) != 0) {
    std::perror(path.c_str());
    return false;
  }
  return true;
}

// Three ways a file in a collection goes wrong, each refused by the
// copier: a header that is not MIDI's, a first event that relies on a
// running status never set, a file cut off inside its last track.
void damage(std::string &file, int how) {
  constexpr std::size_t kFirstTrackLength = 14 + 4;
  constexpr std::size_t kFirstTrackBody = kFirstTrackLength + 4;
  if (how == 0) {
    file.replace(0, 4, "RIFF");
  } else if (how == 1) {
    file.insert(kFirstTrackBody, "\x00\x40\x40", 3);
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
      length =
          length << 8 | static_cast<unsigned char>(file[kFirstTrackLength + i]);
    }
    std::string field;
    put_be(field, length + 3, 4);
    file.replace(kFirstTrackLength, 4, field);
  } else {
    file.resize(file.size() - file.size() / 4);
  }
}

double unit(std::mt19937 &random) {
  return random() / 4294967296.0;
}

double spread(double low, double high, std::mt19937 &random) {
  return low * std::exp(unit(random) * std::log(high / low));
}

// The sizes of a collection's files: a few KiB to 100 KiB for most, up to
// 1 MiB for one in fifty, several MiB for one in a thousand; then scaled
// to the total asked for.
std::vector<std::size_t> collection_sizes(std::size_t files, double total,
                                          std::mt19937 &random) {
  std::vector<double> drawn(files);
  double sum = 0;
  for (double &size : drawn) {
    const double roll = unit(random);
    size = roll < 0.001   ? spread(2e6, 8e6, random)
           : roll < 0.021 ? spread(1e5, 1e6, random)
                          : spread(3e3, 1e5, random);
    sum += size;
  }
  std::vector<std::size_t> sizes;
  for (const double size : drawn) {
    sizes.push_back(std::max<std::size_t>(
        64, static_cast<std::size_t>(size * total / sum + 0.5)));
  }
  return sizes;
}

int write_collection(std::size_t files, std::size_t folders, double total,
                     std::uint32_t seed, const std::string &top,
                     Counts &counts) {
  std::mt19937 random(seed);
  const std::vector<std::size_t> sizes = collection_sizes(files, total, random);
  std::uint64_t bytes = 0;
  std::size_t damaged = 0;
  char name[64];
  for (std::size_t folder = 0; folder < folders; ++folder) {
    std::snprintf(name, sizeof name, "/folder-%02zu", folder);
    const std::string path = top + name;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), ec.message().c_str());
      return 1;
    }
    if (!write_file(path + "/notes.txt", "not a MIDI file\n")) {
      return 1;
    }
  }
  for (std::size_t i = 0; i < files; ++i) {
    std::seed_seq file_seed{seed, static_cast<std::uint32_t>(i)};
    std::mt19937 file_random(file_seed);
    const int tracks = 1 + static_cast<int>(file_random() % kTracks);
    std::string file = make_file(sizes[i], tracks, file_random, counts);
    if (i % 1000 == 999) {
      damage(file, static_cast<int>(damaged++ % 3));
    }
    std::snprintf(name, sizeof name, "/folder-%02zu/piece-%06zu.mid",
                  i * folders / files, i);
    if (!write_file(top + name, file)) {
      return 1;
    }
    bytes += file.size();
  }
  std::printf("%s: %zu files (%zu damaged) in %zu folders, %llu bytes, ",
              top.c_str(), files, damaged, folders,
              static_cast<unsigned long long>(bytes));
  return 0;
}

void print_share(const Counts &counts) {
  std::printf("%llu events, %.1f%% relying on running status\n",
              static_cast<unsigned long long>(counts.events),
              100.0 * static_cast<double>(counts.running) /
                  static_cast<double>(counts.events));
}

int usage() {
  std::fprintf(stderr,
               "usage: make_midi SIZE_BYTES SEED OUTPUT\n"
               "       make_midi --tree FILES FOLDERS TOTAL_BYTES SEED "
               "FOLDER\n");
  return 2;
}

}  // namespace

int main(int argc, char *argv[]) {
  Counts counts;
  if (argc == 7 && std::string(argv[1]) == "--tree") {
    const std::size_t files = std::strtoull(argv[2], nullptr, 10);
    const std::size_t folders = std::strtoull(argv[3], nullptr, 10);
    if (files == 0 || folders == 0 || folders > files) {
      return usage();
    }
    const int status = write_collection(
        files, folders, std::strtod(argv[4], nullptr),
        static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10)), argv[6],
        counts);
    if (status == 0) {
      print_share(counts);
    }
    return status;
  }
  if (argc != 4) {
    return usage();
  }
  const std::size_t size = std::strtoull(argv[1], nullptr, 10);
  std::mt19937 random(
      static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
  if (!write_file(argv[3], make_file(size, kTracks, random, counts))) {
    return 1;
  }
  std::printf("%s: ", argv[3]);
  print_share(counts);
  return 0;
}
