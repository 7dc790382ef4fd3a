#ifndef SMFEXPAND_SMF_OPERATIONS_H_
#define SMFEXPAND_SMF_OPERATIONS_H_

#include <cstdint>
#include <cstdio>

#include "cli/result_code.h"
#include "smf/byte_io.h"

// The bookkeeping of the track being copied. Only body bytes are counted;
// the counters wrap modulo 2^32. bytes_written - bytes_read is the number of
// events that relied on running status so far.
struct TrackState {
  std::int32_t running_status;
  std::uint32_t bytes_read;
  std::uint32_t bytes_written;
};

// The status in force before a track's first event. It is not a channel
// status, so a track cannot begin with running status.
constexpr std::int32_t kTrackStartStatus = 0xF0;

// Chunk level: fixed-width big-endian fields, not counted in any track.
ResultCode copy_field(int width, std::FILE *in, std::FILE *out,
                      std::uint32_t &value);
// Returns the declared number of tracks.
ResultCode copy_header(std::FILE *in, std::FILE *out);
ResultCode copy_track(std::FILE *in, std::FILE *out);
ResultCode write_be32(std::FILE *out, std::uint32_t value);

// Track body: every byte passed through is counted in `state`.
// Returns the decoded quantity, 0 to 2^28 - 1.
ResultCode copy_varlen(std::FILE *in, std::FILE *out, TrackState &state);
ResultCode copy_bytes(std::uint32_t count, std::FILE *in, std::FILE *out,
                      TrackState &state);

// Events: the part of an event that follows its delta time.
ResultCode copy_event(std::FILE *in, std::FILE *out, TrackState &state);
ResultCode copy_status(std::FILE *in, std::FILE *out, TrackState &state);
ResultCode copy_message(std::FILE *in, std::FILE *out, TrackState &state);
ResultCode copy_system_message(std::FILE *in, std::FILE *out,
                               TrackState &state);
ResultCode copy_channel_message(std::FILE *in, std::FILE *out,
                                TrackState &state);

#endif  // SMFEXPAND_SMF_OPERATIONS_H_
