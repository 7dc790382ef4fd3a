/*
 * Builds MIDI chunks as byte strings, with big_endian writing their track count and length fields,
 * and reads numbers back from a byte string at a given offset.
 */
#include "tests/support/smf_bytes.h"

#include "tests/support/bytes.h"

std::string big_endian(unsigned long value, int width) {
  std::string bytes;
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  return bytes;
}

std::string smf_header(int tracks) {
  return hex("4D 54 68 64 00 00 00 06 00 01") + big_endian(tracks, 2) +
         hex("00 60");
}

std::string smf_track(const std::string &body, long declared_length) {
  // Zero is a declared length like any other; only a negative one stands for the body's size.
  const unsigned long length =
      declared_length < 0 ? body.size()
                          : static_cast<unsigned long>(declared_length);
  return hex("4D 54 72 6B") + big_endian(length, 4) + body;
}

std::uint32_t big_endian_at(const std::string &bytes, std::size_t at,
                            int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  }
  return value;
}

std::optional<std::uint32_t> varlen_at(const std::string &bytes,
                                       std::size_t &at, std::size_t end) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4 && at < end; ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[at++]);
    // Seven bits a byte, highest first: 81 48 gives 1 * 128 + 72 = 200.
    value = (value << 7) | (byte & 0x7Fu);
    if (byte < 0x80) {
      return value;
    }
  }
  // Here `at` has still moved past the bytes read.
  return std::nullopt;
}
