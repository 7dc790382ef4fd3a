#ifndef SMFEXPAND_SMF_OPERATIONS_H_
#define SMFEXPAND_SMF_OPERATIONS_H_

#include <cstddef>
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
// A variable-length quantity has at most this many bytes.
constexpr int kMaxVarlenBytes = 4;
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

// The longest channel event with its delta time: four bytes of delta time,
// a status byte and two data bytes, read or written.
constexpr std::size_t kLongestChannelEvent = kMaxVarlenBytes + 3;

// Copies whole channel events with their delta times from the `readable`
// bytes at `from` into the `room` bytes at `to`, as copy_varlen and
// copy_event would, while fewer than `run_end` body bytes have been read
// and each side still holds the longest such event. It stops before any
// other event (a system one, a delta time too long, a data byte with no
// channel status in force), which the stream operations copy or refuse.
// What it copied is counted in `state`.
void copy_channel_events(const unsigned char *from, std::size_t readable,
                         unsigned char *to, std::size_t room,
                         std::uint32_t run_end, TrackState &state);

#endif  // SMFEXPAND_SMF_OPERATIONS_H_
