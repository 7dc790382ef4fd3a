/*
 * Copies track events so that each channel event leaves with its own status byte. copy_event works
 * through the streams: copy_status settles and writes the status first, and copy_message then uses
 * state.running_status to choose how to read the rest, so the two must run in that order.
 * copy_channel_events does the same work on bytes in memory, delta times included, and leaves what
 * it cannot finish to the stream path. Both keep the status and byte counts in TrackState.
 */
#include "smf/operations.h"

namespace {

constexpr std::int32_t kSysEx = 0xF0;
constexpr std::int32_t kSysExEscape = 0xF7;
constexpr std::int32_t kMeta = 0xFF;

bool is_system_status(std::int32_t status) {
  return (status & 0xF0) == 0xF0;
}

// Program change (0xCn) and channel pressure (0xDn) carry one data byte;
// every other channel message carries two.
std::uint32_t channel_data_length(std::int32_t status) {
  // The mask drops bit 4, so 0xC5 and 0xD0 both become 0xC0 and give 1, while 0x90 becomes 0x80
  // and gives 2. Callers sort out system statuses first, since 0xF0 would also give 2 here.
  return (status & 0xE0) == 0xC0 ? 1 : 2;
}

}  // namespace

ResultCode copy_event(std::FILE *in, std::FILE *out, TrackState &state) {
  ResultCode rc = copy_status(in, out, state);
  if (rc < 0) {
    return report(rc, "error: failed to output MIDI event\n");
  }
  rc = copy_message(in, out, state);
  if (rc < 0) {
    return report(rc, "error: failed to output MIDI message\n");
  }
  return RESULT_OK;
}

ResultCode copy_status(std::FILE *in, std::FILE *out, TrackState &state) {
  const int byte = read_byte(in);
  if (byte == EOF) {
    return report(ERR_READ, "error: fgetc failure\n");
  }
  ++state.bytes_read;
  if ((byte & 0x80) != 0) {
    state.running_status = byte;
  } else {
    // A data byte: the event relies on running status. The byte goes back so
    // that the message copy reads it as its first data byte. The push-back
    // of a byte just read only fails on a corrupted stream, so this branch
    // is not reachable through the standard library.
    if (unread_byte(byte, in) == EOF) {
      return report(ERR_UNREAD, "error: ungetc failure\n");
    }
    // The byte will be read and counted again as data. For 3C 00 under status 0x90, the event ends
    // with 2 bytes read and 3 written.
    --state.bytes_read;
    if (is_system_status(state.running_status)) {
      return report(ERR_RUNNING_STATUS, "error: invalid running status\n");
    }
  }
  if (write_byte(state.running_status, out) == EOF) {
    return report(ERR_WRITE, "error: fputc failure\n");
  }
  ++state.bytes_written;
  return RESULT_OK;
}

ResultCode copy_message(std::FILE *in, std::FILE *out, TrackState &state) {
  if (is_system_status(state.running_status)) {
    const ResultCode rc = copy_system_message(in, out, state);
    if (rc < 0) {
      return report(rc, "error: failed to output sysex or meta message\n");
    }
  } else {
    const ResultCode rc = copy_channel_message(in, out, state);
    if (rc < 0) {
      return report(rc, "error: failed to output channel message\n");
    }
  }
  return RESULT_OK;
}

ResultCode copy_system_message(std::FILE *in, std::FILE *out,
                               TrackState &state) {
  ResultCode rc = RESULT_OK;
  if (state.running_status == kMeta) {
    rc = copy_bytes(1, in, out, state);
    if (rc < 0) {
      return report(rc, "error: failed to output meta message type\n");
    }
  } else if (state.running_status != kSysEx &&
             state.running_status != kSysExEscape) {
    return report(ERR_EVENT_TYPE, "error: unsupported MIDI event\n");
  }
  // One value carries both the length and any error: a quantity is at most 2^28 - 1, so a negative
  // value can only be an error code.
  const ResultCode length = copy_varlen(in, out, state);
  if (length < 0) {
    return report(length, "error: failed to output message length\n");
  }
  rc = copy_bytes(static_cast<std::uint32_t>(length), in, out, state);
  if (rc < 0) {
    return report(rc, "error: failed to output variable length data\n");
  }
  return RESULT_OK;
}

ResultCode copy_channel_message(std::FILE *in, std::FILE *out,
                                TrackState &state) {
  const ResultCode rc =
      copy_bytes(channel_data_length(state.running_status), in, out, state);
  if (rc < 0) {
    return report(rc, "error: failed to output MIDI message\n");
  }
  return RESULT_OK;
}

void copy_channel_events(const unsigned char *from, std::size_t readable,
                         unsigned char *to, std::size_t room,
                         std::uint32_t run_end, TrackState &state) {
  constexpr std::size_t kLongestVarlen = kMaxVarlenBytes;
  // Every break below comes before `run` is changed, so the final assignment to `state` counts
  // whole events only.
  TrackState run = state;
  // Having seven bytes on both sides here lets the body index without further checks. run_end is
  // tested only between events, so the last event may pass it: with run_end 4 and three-byte
  // events, copying stops at 6.
  while (run.bytes_read < run_end && readable >= kLongestChannelEvent &&
         room >= kLongestChannelEvent) {
    std::size_t delta = 0;
    while (delta < kLongestVarlen && (from[delta] & 0x80) != 0) {
      ++delta;
    }
    // Four continuation bytes would need a fifth byte, which is more than a quantity may have.
    if (delta == kLongestVarlen) {
      break;
    }
    ++delta;
    const bool has_status = (from[delta] & 0x80) != 0;
    const std::int32_t status = has_status ? from[delta] : run.running_status;
    if (is_system_status(status)) {
      break;
    }
    const std::size_t data = channel_data_length(status);
    const unsigned char *const message = from + delta + (has_status ? 1 : 0);
    for (std::size_t i = 0; i < delta; ++i) {
      to[i] = from[i];
    }
    to[delta] = static_cast<unsigned char>(status);
    to[delta + 1] = message[0];
    if (data == 2) {
      to[delta + 2] = message[1];
    }
    const std::size_t read = static_cast<std::size_t>(message - from) + data;
    const std::size_t written = delta + 1 + data;
    from += read;
    readable -= read;
    to += written;
    room -= written;
    run.running_status = status;
    run.bytes_read += static_cast<std::uint32_t>(read);
    run.bytes_written += static_cast<std::uint32_t>(written);
  }
  state = run;
}
