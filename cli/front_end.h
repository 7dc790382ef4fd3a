#ifndef SMFEXPAND_CLI_FRONT_END_H_
#define SMFEXPAND_CLI_FRONT_END_H_

#include <cstddef>
#include <cstdio>

#include "cli/result_code.h"

// RESULT_OK for exactly two arguments after the program name; otherwise
// prints the version and usage lines and returns ERR_USAGE.
ResultCode check_arguments(int argc);

// Opens argv[1] for binary reading and argv[2] for binary writing, refusing
// two names of one file before either is opened.
ResultCode open_files(char *const argv[], std::FILE *&in, std::FILE *&out);

// Closes the input, then the output. When the input fails to close, the
// output is left open for the end of the process to flush and close.
ResultCode close_files(std::FILE *in, std::FILE *out);

// Copies, then closes both streams even after a failed copy; the copy's
// failure, if any, is the code of the run.
ResultCode copy_and_close(std::FILE *in, std::FILE *out);

// Each stream gets a buffer this large: fewer, larger reads and writes.
constexpr std::size_t kStreamBufferSize = std::size_t{256} * 1024;
using StreamBuffer = char[kStreamBufferSize];

// The whole run: the returned code is the process exit status. The buffers
// must outlive the streams, which may stay open until the process ends.
ResultCode run_smfexpand(int argc, char *const argv[],
                         StreamBuffer &input_buffer,
                         StreamBuffer &output_buffer);

#endif  // SMFEXPAND_CLI_FRONT_END_H_
