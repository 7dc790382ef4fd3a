#include "smf/operations.h"

namespace {

// Copies `count` bytes straight from `in`'s buffer into `out`'s when the
// one holds them and the other has room (see smf/byte_io.h), and returns
// how many it copied: all of them, or none.
std::uint32_t copy_buffered(std::uint32_t count, std::FILE *in,
                            std::FILE *out) {
  std::size_t readable = 0;
  std::size_t room = 0;
  const unsigned char *const from = buffered_input(in, readable);
  unsigned char *const to = buffered_output(out, room);
  if (readable < count || room < count) {
    return 0;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    to[i] = from[i];
  }
  take_input_bytes(in, count);
  put_output_bytes(out, count);
  return count;
}

}  // namespace

ResultCode copy_varlen(std::FILE *in, std::FILE *out, TrackState &state) {
  // At most 4 groups of 7 bits: the value always fits a non-negative code.
  std::uint32_t value = 0;
  for (int i = 0; i < kMaxVarlenBytes; ++i) {
    const int byte = read_byte(in);
    if (byte == EOF) {
      return report(ERR_READ, "error: fgetc failure\n");
    }
    ++state.bytes_read;
    if (write_byte(byte, out) == EOF) {
      return report(ERR_WRITE, "error: fputc failure\n");
    }
    ++state.bytes_written;
    value = (value << 7) | static_cast<std::uint32_t>(byte & 0x7F);
    if ((byte & 0x80) == 0) {
      return static_cast<ResultCode>(value);
    }
  }
  return report(ERR_VARLEN, "error: illegal length format\n");
}

ResultCode copy_bytes(std::uint32_t count, std::FILE *in, std::FILE *out,
                      TrackState &state) {
  // Every byte read here is written, so both counters move together and are
  // updated once per run rather than once per byte.
  std::uint32_t copied = copy_buffered(count, in, out);
  ResultCode rc = RESULT_OK;
  for (; copied < count; ++copied) {
    const int byte = read_byte(in);
    if (byte == EOF) {
      rc = report(ERR_READ, "error: fgetc failure\n");
      break;
    }
    if (write_byte(byte, out) == EOF) {
      ++state.bytes_read;
      rc = report(ERR_WRITE, "error: fputc failure\n");
      break;
    }
  }
  state.bytes_read += copied;
  state.bytes_written += copied;
  return rc;
}
