/*
 * Copies a whole file: copy_header passes the header through and returns the track count, and
 * copy_midi_file then calls copy_track that many times on the same two streams. Fields are written
 * as they are read, so a refused header has already partly reached the output.
 */
#include "smf/copier.h"
#include "smf/operations.h"

namespace {

constexpr std::uint32_t kHeaderId = 0x4D546864;  // "MThd"
constexpr std::uint32_t kHeaderLength = 6;

}  // namespace

ResultCode copy_field(int width, std::FILE *in, std::FILE *out,
                      std::uint32_t &value) {
  value = 0;
  for (int i = 0; i < width; ++i) {
    const int byte = read_byte(in);
    if (byte == EOF) {
      return report(ERR_READ, "error: failed to fgetc\n");
    }
    if (write_byte(byte, out) == EOF) {
      return report(ERR_WRITE, "error: failed to fputc\n");
    }
    // Shifting in each byte builds the value big-endian: 80 01 gives 0x8001. A width above 4 would
    // push the first bytes out.
    value = (value << 8) | static_cast<std::uint32_t>(byte);
  }
  return RESULT_OK;
}

ResultCode copy_header(std::FILE *in, std::FILE *out) {
  std::uint32_t value = 0;
  ResultCode rc = copy_field(4, in, out, value);
  if (rc < 0) {
    return report(rc, "error: failed to output MThd\n");
  }
  if (value != kHeaderId) {
    return report(ERR_NOT_SMF, "error: unsupported file\n");
  }

  rc = copy_field(4, in, out, value);
  if (rc < 0) {
    return report(rc, "error: failed to output header size\n");
  }
  if (value != kHeaderLength) {
    return report(ERR_HEADER_SIZE, "error: unsupported header size\n");
  }

  rc = copy_field(2, in, out, value);
  if (rc < 0) {
    return report(rc, "error: failed to output SMF format\n");
  }
  // Only 0 and 1 become zero after the shift, so format 2 and above are refused.
  if ((value >> 1) != 0) {
    return report(ERR_FORMAT, "error: unsupported format\n");
  }

  std::uint32_t track_count = 0;
  rc = copy_field(2, in, out, track_count);
  if (rc < 0) {
    return report(rc, "error: failed to output track count\n");
  }

  rc = copy_field(2, in, out, value);
  if (rc < 0) {
    return report(rc, "error: failed to output TPQN\n");
  }
  // The two-byte field is at most 65535, so the count cannot be mistaken for a negative error
  // code.
  return static_cast<ResultCode>(track_count);
}

ResultCode copy_midi_file(std::FILE *in, std::FILE *out) {
  const ResultCode track_count = copy_header(in, out);
  if (track_count < 0) {
    return report(track_count, "error: failed to output header\n");
  }
  // With a count of zero, nothing after the header is read and the copy succeeds.
  for (ResultCode i = 0; i < track_count; ++i) {
    const ResultCode rc = copy_track(in, out);
    if (rc < 0) {
      std::printf("error: failed to output track %d\n", static_cast<int>(i));
      return rc;
    }
  }
  return RESULT_OK;
}
