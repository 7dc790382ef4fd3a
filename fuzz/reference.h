#ifndef SMFEXPAND_FUZZ_REFERENCE_H_
#define SMFEXPAND_FUZZ_REFERENCE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/result_code.h"

// What copying `input` must give, worked out over the whole input in memory
// and independently of the streaming copier: the result code and every byte
// written before the run ended.
struct Expected {
  ResultCode code;
  std::string output;
};
Expected expand_in_memory(const std::uint8_t *input, std::size_t size);

// Checks one run of the copier on `input` against expand_in_memory, and on
// success also that `output` is a file whose every channel event has its own
// status byte and whose every track length matches its body and is the input
// track's length with a byte for each event that borrowed its status.
// Returns an empty string, or what is wrong.
std::string check_copy(const std::uint8_t *input, std::size_t size,
                       ResultCode code, const std::string &output);

// Runs copy_midi_file on `input` through in-memory streams and checks it; on
// success, also that copying the copy again gives it back unchanged.
std::string copy_and_check(const std::uint8_t *input, std::size_t size);

#endif  // SMFEXPAND_FUZZ_REFERENCE_H_
