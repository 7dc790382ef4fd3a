// Random valid files, each encoded twice by an encoder of the test's own:
// once with running status wherever a channel status repeats, once with
// every status written. Copying the first must give exactly the second.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "smf/copier.h"
#include "tests/fake_file.h"
#include "tests/support.h"

namespace {

struct Event {
  std::vector<std::uint8_t> delta;  // encoded, possibly non-minimal
  std::uint8_t status;
  std::vector<std::uint8_t> rest;  // everything after the status byte
};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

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
    const std::uint32_t limit = kLimits[below(5)];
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
      const int data_bytes = (e.status & 0xE0) == 0xC0 ? 1 : 2;
      for (int i = 0; i < data_bytes; ++i) {
        e.rest.push_back(static_cast<std::uint8_t>(below(0x80)));
      }
    } else if (kind < 17) {
      e.status = 0xFF;
      e.rest.push_back(static_cast<std::uint8_t>(below(0x80)));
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
};

std::string encode_track(const std::vector<Event> &events,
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

TEST(RunningStatusProperty, CopyOfCompactEncodingIsFullEncoding) {
  Generator generator(20261222);
  int files_with_running_status = 0;
  for (int file = 0; file < 3000; ++file) {
    const int tracks = generator.below(5);
    std::string compact = smf_header(tracks);
    std::string full = compact;
    for (int t = 0; t < tracks; ++t) {
      const std::vector<Event> events = generator.track();
      compact += encode_track(events, true);
      full += encode_track(events, false);
    }
    files_with_running_status += compact != full;

    FakeFile source{compact};
    FakeFile dest;
    std::FILE *in = open_fake(source, "rb", true);
    std::FILE *out = open_fake(dest, "wb", true);
    testing::internal::CaptureStdout();
    const ResultCode code = copy_midi_file(in, out);
    std::fclose(in);
    std::fclose(out);
    const std::string printed = testing::internal::GetCapturedStdout();

    ASSERT_EQ(code, RESULT_OK) << "file " << file << ": " << printed;
    ASSERT_EQ(printed, "") << "file " << file;
    ASSERT_EQ(dest.data, full) << "file " << file;
  }
  EXPECT_GT(files_with_running_status, 1500);
}

}  // namespace
