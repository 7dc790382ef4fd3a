#ifndef SMFEXPAND_TESTS_SUPPORT_SMF_BYTES_H_
#define SMFEXPAND_TESTS_SUPPORT_SMF_BYTES_H_

// The numbers of a MIDI file as the tests build and read them: big-endian
// fields, variable-length quantities, and the chunks made of them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// `value` as `width` big-endian bytes.
std::string big_endian(unsigned long value, int width);
// The big-endian number of `width` bytes at `at`.
std::uint32_t big_endian_at(const std::string &bytes, std::size_t at,
                            int width);
// The variable-length quantity at `at`, which is moved past it; nullopt
// when no last byte comes within 4 bytes and before `end`.
std::optional<std::uint32_t> varlen_at(const std::string &bytes,
                                       std::size_t &at, std::size_t end);

// The header of a format 1 file declaring `tracks` tracks, division 96.
std::string smf_header(int tracks);
// A track chunk with the given body and, unless given, its true length.
std::string smf_track(const std::string &body, long declared_length = -1);

#endif  // SMFEXPAND_TESTS_SUPPORT_SMF_BYTES_H_
