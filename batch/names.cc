#include "batch/names.h"

#include <cstdint>
#include <cstdio>

namespace {

// One character of UTF-8 at `at`: its code point and byte count, or a
// count of 0 where the bytes are not UTF-8.
struct Decoded {
  std::uint32_t point;
  std::size_t size;
};

Decoded decode(const Text &text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint8_t>(text[at + i]);
  };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    return {lead, 1};
  }
  std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (size == 0 || lead > 0xF4 || at + size > text.size()) {
    return {0, 0};
  }
  std::uint32_t point = lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return {0, 0};
    }
    point = (point << 6) | (byte(i) & 0x3F);
  }
  const bool overlong =
      (size == 3 && point < 0x800) || (size == 4 && point < 0x10000);
  if (overlong || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    return {0, 0};
  }
  return {point, size};
}

void encode(std::uint32_t point, Text &out) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

bool in(std::uint32_t point, std::uint32_t first, std::uint32_t last) {
  return point >= first && point <= last;
}

// The lower-case letter of an upper-case one, in the alphabets whose
// pairs follow simple rules; other characters are their own.
std::uint32_t lower(std::uint32_t p) {
  if (in(p, 'A', 'Z') || (in(p, 0xC0, 0xDE) && p != 0xD7) ||
      (in(p, 0x391, 0x3AB) && p != 0x3A2) || in(p, 0x410, 0x42F)) {
    return p + 0x20;
  }
  if (in(p, 0x400, 0x40F)) {
    return p + 0x50;
  }
  if (p == 0x178) {
    return 0xFF;
  }
  // Pairs of upper then lower case: even then odd, or odd then even.
  const bool even_upper = in(p, 0x100, 0x137) || in(p, 0x14A, 0x177) ||
                          in(p, 0x460, 0x481) || in(p, 0x48A, 0x4BF) ||
                          in(p, 0x4D0, 0x52F) || in(p, 0x1E00, 0x1E95) ||
                          in(p, 0x1EA0, 0x1EFF);
  const bool odd_upper =
      in(p, 0x139, 0x148) || in(p, 0x179, 0x17E) || in(p, 0x4C1, 0x4CE);
  if ((even_upper && p % 2 == 0) || (odd_upper && p % 2 == 1)) {
    return p + 1;
  }
  return p;
}

// Characters that change how a name reads without being seen: the
// bidirectional controls and marks, zero-width spaces and joiners other
// than those scripts and emoji are written with, the word joiner and
// invisible operators, and the byte order mark.
bool unseen(std::uint32_t p) {
  return p == 0x61C || p == 0x180E || p == 0x200B || in(p, 0x200E, 0x200F) ||
         in(p, 0x202A, 0x202E) || in(p, 0x2060, 0x2064) ||
         in(p, 0x2066, 0x2069) || p == 0xFEFF;
}

bool control(std::uint32_t p) {
  return p < 0x20 || in(p, 0x7F, 0x9F);
}

void append_code(const char *format, std::uint32_t value, Text &out) {
  char text[16];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
  out += text;
}

Text written(const Text &name, bool controls_too) {
  Text out;
  for (std::size_t at = 0; at < name.size();) {
    const Decoded c = decode(name, at);
    if (c.size == 0) {
      append_code("<0x%02X>", static_cast<std::uint8_t>(name[at]), out);
      ++at;
      continue;
    }
    if (unseen(c.point) || (controls_too && control(c.point))) {
      append_code("<U+%04X>", c.point, out);
    } else {
      out.append(name.data() + at, c.size);
    }
    at += c.size;
  }
  return out;
}

}  // namespace

Text folded_name(const Text &name) {
  Text out;
  out.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const Decoded c = decode(name, at);
    if (c.size == 0) {
      out += name[at++];
      continue;
    }
    encode(lower(c.point), out);
    at += c.size;
  }
  return out;
}

Text reported_name(const Text &name) {
  return written(name, false);
}

Text shown_name(const Text &name) {
  return written(name, true);
}
