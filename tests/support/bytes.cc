/*
 * Turns hex text into bytes and back, and splits printed text into lines, so that tests can write
 * binary data readably and compare output line by line.
 */
#include "tests/support/bytes.h"

std::string hex(const char *text) {
  std::string bytes;
  int nibbles = 0;
  int value = 0;
  for (const char *p = text; *p != '\0'; ++p) {
    const char c = *p;
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      // Anything but a hex digit is skipped, so double spaces can set events apart in the text.
      continue;
    }
    value = value * 16 + digit;
    // The second digit completes a byte: "4D" goes through 4 to 4 * 16 + 13 = 77.
    if (++nibbles == 2) {
      bytes.push_back(static_cast<char>(value));
      nibbles = 0;
      value = 0;
    }
  }
  return bytes;
}

std::string to_hex(const std::string &bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    // Without this a char of 0x80 or more could be negative and index outside kDigits.
    const auto byte = static_cast<unsigned char>(c);
    if (!text.empty()) {
      text.push_back(' ');
    }
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

std::vector<std::string> lines_of(const std::string &text,
                                  const std::string &line_end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Empty text gives no lines at all, not one empty line.
  while (start < text.size()) {
    std::size_t end = text.find(line_end, start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + line_end.size();
  }
  return lines;
}
