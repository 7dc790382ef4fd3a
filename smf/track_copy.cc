#include "smf/operations.h"

#include <algorithm>

#include "smf/inlining.h"

namespace {

constexpr std::uint32_t kTrackId = 0x4D54726B;  // "MTrk"

// A body is copied a run of events at a time (see smf/inlining.h), each
// run ending at the first event boundary past this many bytes.
constexpr std::uint32_t kBytesPerRun = 16384;

// The channel events that both streams' buffers hold whole go straight from the
// one into the other (on musl; elsewhere the buffers are not reached and none
// do): nearly every event of a large file, at a fraction of the instructions of
// the stream operations (bench/results/run-20270104T055629Z.json), which still
// copy each event left (the rest, and those that reach a buffer's end).
void copy_buffered_events(std::uint32_t run_end, std::FILE *in, std::FILE *out,
                          TrackState &state) {
  std::size_t readable = 0;
  std::size_t room = 0;
  const unsigned char *const from = buffered_input(in, readable);
  unsigned char *const to = buffered_output(out, room);
  const TrackState before = state;
  copy_channel_events(from, readable, to, room, run_end, state);
  take_input_bytes(in, state.bytes_read - before.bytes_read);
  put_output_bytes(out, state.bytes_written - before.bytes_written);
}

// Copies events with their delta times until `run_end` bytes of the body
// have been read. The run counts in a copy of `state` of its own, which
// the compiler can keep in registers: `state` itself, reached through a
// reference, would be read and written again around every byte, as a byte
// written to a stream's buffer could be any memory, the state's included.
SMFEXPAND_EVENT_RUN ResultCode copy_event_run(std::uint32_t run_end,
                                              std::FILE *in, std::FILE *out,
                                              TrackState &state) {
  TrackState run = state;
  ResultCode rc = RESULT_OK;
  while (run.bytes_read < run_end) {
    copy_buffered_events(run_end, in, out, run);
    if (run.bytes_read >= run_end) {
      break;
    }
    rc = copy_varlen(in, out, run);
    if (rc < 0) {
      rc = report(rc, "error: failed to output time\n");
      break;
    }
    rc = copy_event(in, out, run);
    if (rc < 0) {
      rc = report(rc, "error: failed to output event\n");
      break;
    }
  }
  state = run;
  return rc;
}

ResultCode copy_track_body(std::uint32_t declared_length, std::FILE *in,
                           std::FILE *out, TrackState &state) {
  while (state.bytes_read < declared_length) {
    const std::uint32_t left = declared_length - state.bytes_read;
    const ResultCode rc = copy_event_run(
        state.bytes_read + std::min(left, kBytesPerRun), in, out, state);
    if (rc < 0) {
      return rc;
    }
  }
  return RESULT_OK;
}

}  // namespace

ResultCode write_be32(std::FILE *out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (write_byte(static_cast<int>((value >> shift) & 0xFF), out) == EOF) {
      return report(ERR_WRITE, "error: failed to fputc\n");
    }
  }
  return RESULT_OK;
}

// The new length is known only once the body is written, so the length
// field's position is saved, the body streamed, and the field patched.
// Flattening inlines the whole per-byte path of the body into this one
// function (natively; see smf/inlining.h); the copier is built as one
// translation unit, so the path is all in view.
SMFEXPAND_TRACK_COPY ResultCode copy_track(std::FILE *in, std::FILE *out) {
  std::uint32_t id = 0;
  ResultCode rc = copy_field(4, in, out, id);
  if (rc < 0) {
    return report(rc, "error: failed to output MTrk\n");
  }
  if (id != kTrackId) {
    return report(ERR_TRACK_ID, "error: unsupported track format\n");
  }

  std::fpos_t start;
  if (std::fgetpos(out, &start) != 0) {
    return report(ERR_GET_START_POS,
                  "error: failed to get initial data position\n");
  }
  std::uint32_t declared_length = 0;
  rc = copy_field(4, in, out, declared_length);
  if (rc < 0) {
    return report(rc, "error: failed to get track size\n");
  }

  TrackState state{kTrackStartStatus, 0, 0};
  rc = copy_track_body(declared_length, in, out, state);
  if (rc < 0) {
    return rc;
  }
  if (state.bytes_read != declared_length) {
    return report(ERR_TRACK_SIZE, "error: invalid track size\n");
  }
  if (state.bytes_read > state.bytes_written) {
    return report(ERR_TRACK_OVERFLOW, "error: track data overflow\n");
  }

  std::fpos_t end;
  if (std::fgetpos(out, &end) != 0) {
    return report(ERR_GET_END_POS, "error: failed to get last data position\n");
  }
  if (std::fsetpos(out, &start) != 0) {
    return report(ERR_SET_START_POS,
                  "error: failed to set initial data position\n");
  }
  rc = write_be32(out, state.bytes_written);
  if (rc < 0) {
    return report(rc, "error: failed to set track size\n");
  }
  if (std::fsetpos(out, &end) != 0) {
    return report(ERR_SET_END_POS, "error: failed to set last data position\n");
  }
  return RESULT_OK;
}
