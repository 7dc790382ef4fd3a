// Writes to standard output a one-track file whose declared length, 3 GiB
// and 1 byte, fits in 32 bits but whose expansion does not: a note-on and
// then 2^30 - 1 notes relying on running status, each growing by one byte.
#include <cstdint>
#include <cstdio>
#include <cstring>

int main() {
  // Each repeat grows from 3 to 4 bytes once its status byte is written out, so the expanded track
  // is kLength + kRepeats = 3221225473 + 1073741823 = 4294967296 bytes, exactly one more than 32
  // bits can hold. With one repeat fewer it would fit.
  constexpr std::uint64_t kRepeats = (std::uint64_t{1} << 30) - 1;
  // The 4 is the first event in full: delta time, status and two data bytes. It is written as the
  // end of head, after the big-endian length.
  constexpr std::uint64_t kLength = 4 + 3 * kRepeats;
  static_assert(kLength < (std::uint64_t{1} << 32), "length must fit");
  static_assert(kLength + kRepeats >= (std::uint64_t{1} << 32),
                "expansion must not fit");

  const unsigned char head[] = {'M',
                                'T',
                                'h',
                                'd',
                                0,
                                0,
                                0,
                                6,
                                0,
                                0,
                                0,
                                1,
                                0,
                                0x60,
                                'M',
                                'T',
                                'r',
                                'k',
                                static_cast<unsigned char>(kLength >> 24),
                                static_cast<unsigned char>(kLength >> 16),
                                static_cast<unsigned char>(kLength >> 8),
                                static_cast<unsigned char>(kLength),
                                0x00,
                                0x90,
                                0x3C,
                                0x40};
  std::fwrite(head, 1, sizeof head, stdout);

  constexpr std::size_t kEventsPerBlock = 1 << 16;
  static unsigned char block[3 * kEventsPerBlock];
  for (std::size_t i = 0; i < kEventsPerBlock; ++i) {
    // The event starts with a zero byte, so it is copied by count; a string copy would stop there.
    std::memcpy(block + 3 * i, "\x00\x3C\x40", 3);
  }
  std::uint64_t left = kRepeats;
  while (left > 0) {
    // The last block is short: 2^30 - 1 events make 16383 full blocks and one of 65535.
    const std::uint64_t events =
        left < kEventsPerBlock ? left : kEventsPerBlock;
    // With an item size of 3, fwrite counts whole events, so a partly written one also ends the
    // run with 1.
    if (std::fwrite(block, 3, events, stdout) != events) {
      return 1;
    }
    left -= events;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
