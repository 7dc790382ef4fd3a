#ifndef SMFEXPAND_TESTS_SUPPORT_BYTES_H_
#define SMFEXPAND_TESTS_SUPPORT_BYTES_H_

// Bytes as the tests write and show them.
#include <string>
#include <vector>

// Bytes from hex text such as "4D 54 68 64"; spaces are ignored.
std::string hex(const char *text);
// The bytes as hex text, for readable failure messages.
std::string to_hex(const std::string &bytes);
// Text split at each `line_end`, which is dropped; a last line without one
// is kept as it is, so a wrong line ending shows in the lines.
std::vector<std::string> lines_of(const std::string &text,
                                  const std::string &line_end = "\n");

#endif  // SMFEXPAND_TESTS_SUPPORT_BYTES_H_
