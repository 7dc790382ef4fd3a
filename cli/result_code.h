#ifndef SMFEXPAND_CLI_RESULT_CODE_H_
#define SMFEXPAND_CLI_RESULT_CODE_H_

#include <cstdint>
#include <cstdio>

// Every operation returns a ResultCode. Failures are negative; the two
// operations that yield a quantity (the track count of the header, the value
// of a variable-length quantity) return it as a non-negative code, so callers
// test for `< 0`, never for non-zero.
using ResultCode = std::int32_t;

constexpr ResultCode RESULT_OK = 0;
constexpr ResultCode ERR_USAGE = -1;
constexpr ResultCode ERR_SAME_FILE = -2;
constexpr ResultCode ERR_OPEN_INPUT = -3;
constexpr ResultCode ERR_OPEN_OUTPUT = -4;
constexpr ResultCode ERR_NOT_SMF = -5;
constexpr ResultCode ERR_HEADER_SIZE = -6;
constexpr ResultCode ERR_FORMAT = -7;
constexpr ResultCode ERR_READ = -8;
constexpr ResultCode ERR_WRITE = -9;
constexpr ResultCode ERR_TRACK_ID = -10;
constexpr ResultCode ERR_GET_START_POS = -11;
constexpr ResultCode ERR_TRACK_SIZE = -12;
constexpr ResultCode ERR_TRACK_OVERFLOW = -13;
constexpr ResultCode ERR_GET_END_POS = -14;
constexpr ResultCode ERR_SET_START_POS = -15;
constexpr ResultCode ERR_SET_END_POS = -16;
constexpr ResultCode ERR_VARLEN = -17;
constexpr ResultCode ERR_UNREAD = -18;
constexpr ResultCode ERR_RUNNING_STATUS = -19;
constexpr ResultCode ERR_EVENT_TYPE = -20;
constexpr ResultCode ERR_CLOSE_INPUT = -21;
constexpr ResultCode ERR_CLOSE_OUTPUT = -22;

// Prints one diagnostic line and hands the code back, so that both the
// operation that finds a failure and each caller that adds its context line
// can write `return report(code, "error: ...\n");`. Diagnostics go to
// standard output by design: scripts capture one stream.
// Failures are rare, so it stays out of line, off the per-byte path.
[[gnu::cold, gnu::noinline]] inline ResultCode report(ResultCode code,
                                                      const char *line) {
  std::fputs(line, stdout);
  return code;
}

#endif  // SMFEXPAND_CLI_RESULT_CODE_H_
