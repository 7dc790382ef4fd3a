#ifndef SMFEXPAND_TESTS_SUPPORT_MIDI_GENERATOR_H_
#define SMFEXPAND_TESTS_SUPPORT_MIDI_GENERATOR_H_

// Seeded random valid files, encoded by an encoder of the tests' own: once
// with running status wherever a channel status repeats, once with every
// status written. Every kind of event comes up: channel messages of each
// length, system exclusive messages and escapes, meta events, and delta
// times and lengths written with more bytes than needed.
//
// For the copier, delta times span their whole range. Files for other
// readers (players, which render time) are kept short and audible instead.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/smf_bytes.h"

struct Event {
  std::vector<std::uint8_t> delta;  // encoded, possibly non-minimal
  std::uint8_t status;
  std::vector<std::uint8_t> rest;  // everything after the status byte
};

// Meta types: the event that ends a track, and the tempo.
constexpr std::uint8_t kEndOfTrack = 0x2F;
constexpr std::uint8_t kSetTempo = 0x51;

class Generator {
 public:
  // With `for_readers`, every track ends with an end-of-track event and has
  // none before (the copier needs none, but other readers stop only there
  // and read on past a track's length without it); delta times are a few
  // ticks, so that a file plays in seconds; meta events are text, as other
  // kinds steer a player (random tempos, time signatures, ports and
  // sequencer data can make a file play for hours, or nowhere); and the
  // first track opens with a note on channel 0, which no other event
  // touches, so that something is heard. There are no pitch bends, which
  // TiMidity++ 2.14 renders differently from one run to the next.
  explicit Generator(std::uint32_t seed, bool for_readers = false)
      : random_(seed), for_readers_(for_readers) {}

  bool for_readers() const { return for_readers_; }

  int below(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random_);
  }

  std::vector<std::uint8_t> varlen(std::uint32_t value, int extra_bytes) {
    std::vector<std::uint8_t> groups;
    do {
      groups.insert(groups.begin(), value & 0x7F);
      value >>= 7;
    } while (value != 0);
    while (extra_bytes-- > 0 && groups.size() < 4) {
      groups.insert(groups.begin(), 0);  // a leading zero group
    }
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
      groups[i] |= 0x80;
    }
    return groups;
  }

  std::vector<std::uint8_t> delta_time() {
    static const std::uint32_t kLimits[] = {1, 0x80, 0x4000, 0x200000,
                                            0x10000000};
    const std::uint32_t limit = for_readers_ ? 16 : kLimits[below(5)];
    const auto value = static_cast<std::uint32_t>(
        std::uniform_int_distribution<std::uint32_t>(0, limit - 1)(random_));
    return varlen(value, below(8) == 0 ? 1 + below(3) : 0);
  }

  Event event(std::uint8_t previous_channel_status) {
    Event e{delta_time(), 0, {}};
    const int kind = below(20);
    if (kind < 14) {
      // Channel message; repeat the previous status often so that running
      // status is common.
      e.status = (previous_channel_status != 0 && below(3) != 0)
                     ? previous_channel_status
                     : static_cast<std::uint8_t>(0x80 + below(0x70));
      if (for_readers_ && (e.status & 0x0F) == 0) {
        e.status |= 1 + below(15);  // channel 0 keeps its one note
      }
      if (for_readers_ && (e.status & 0xF0) == 0xE0) {
        e.status ^= 0x40;  // a pitch bend becomes a poly pressure
      }
      const int data_bytes = (e.status & 0xE0) == 0xC0 ? 1 : 2;
      for (int i = 0; i < data_bytes; ++i) {
        e.rest.push_back(static_cast<std::uint8_t>(below(0x80)));
      }
    } else if (kind < 17) {
      e.status = 0xFF;
      e.rest.push_back(static_cast<std::uint8_t>(below(0x80)));
      if (for_readers_) {
        e.rest[0] = static_cast<std::uint8_t>(1 + below(15));  // text
      }
      payload(e.rest);
    } else {
      e.status = below(2) == 0 ? 0xF0 : 0xF7;
      payload(e.rest);
    }
    return e;
  }

  std::vector<Event> track() {
    std::vector<Event> events;
    const int count = below(4) == 0 ? 0 : below(120);
    std::uint8_t previous = 0;
    for (int i = 0; i < count; ++i) {
      events.push_back(event(previous));
      previous = events.back().status < 0xF0 ? events.back().status : 0;
    }
    return events;
  }

 private:
  void payload(std::vector<std::uint8_t> &bytes) {
    const int length = below(10) == 0 ? below(400) : below(8);
    const auto encoded =
        varlen(static_cast<std::uint32_t>(length), below(10) == 0 ? 1 : 0);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    for (int i = 0; i < length; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(below(256)));
    }
  }

  std::mt19937 random_;
  bool for_readers_;
};

inline std::string encode_track(const std::vector<Event> &events,
                                bool running_status) {
  std::string body;
  int in_force = -1;
  for (const Event &e : events) {
    body.append(e.delta.begin(), e.delta.end());
    if (!running_status || e.status >= 0xF0 || e.status != in_force) {
      body.push_back(static_cast<char>(e.status));
    }
    in_force = e.status;
    body.append(e.rest.begin(), e.rest.end());
  }
  return smf_track(body);
}

// One file of up to four tracks in both encodings.
struct EncodedFile {
  std::string compact;  // running status wherever it can be used
  std::string full;     // every status byte written
  std::vector<std::vector<Event>> tracks;
};

inline EncodedFile generate_file(Generator &generator) {
  const int tracks = generator.below(5);
  EncodedFile file{smf_header(tracks), smf_header(tracks), {}};
  for (int t = 0; t < tracks; ++t) {
    file.tracks.push_back(generator.track());
    if (generator.for_readers()) {
      if (t == 0) {
        const Event note{{0}, 0x90, {0x3C, 0x64}};
        file.tracks.back().insert(file.tracks.back().begin(), note);
      }
      file.tracks.back().push_back({{0}, 0xFF, {kEndOfTrack, 0}});
    }
    file.compact += encode_track(file.tracks.back(), true);
    file.full += encode_track(file.tracks.back(), false);
  }
  return file;
}

#endif  // SMFEXPAND_TESTS_SUPPORT_MIDI_GENERATOR_H_
