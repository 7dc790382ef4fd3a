#ifndef SMFEXPAND_BATCH_PROTOCOL_H_
#define SMFEXPAND_BATCH_PROTOCOL_H_

// What the batch program and its workers say to each other over a
// worker's standard input and output. A job is three paths and a mode,
// each ended by a NUL byte. A reply is the copier's diagnostic lines as it
// printed them, then a NUL byte and one line of figures: no diagnostic
// holds a NUL, so the lines need no quoting.
#include <cstdint>
#include <cstdio>
#include "batch/list.h"
#include "batch/text.h"

enum class Mode : char {
  kKeep = 'k',     // publish without replacing what is there
  kReplace = 'r',  // publish over what is there
  kCheck = 'c',    // copy to a scratch file, then remove it
};

struct Job {
  Text source;
  Text temporary;
  Text final_path;  // empty when checking
  Mode mode = Mode::kKeep;
};

enum class Published : char {
  kYes = 'y',
  kNotNeeded = '-',  // the copy failed, or it was a check
  kExisted = 'e',    // something was already at the final path: kept
  kFailed = 'f',     // the rename failed: `error` says why
};

struct Reply {
  List<Text> lines;  // without their line ends
  std::int32_t code = 0;
  std::uint64_t read = 0;
  std::uint64_t written = 0;
  Published published = Published::kNotNeeded;
  Text error;
};

Text encode_job(const Job &job);
// Reads one job; false at the end of input or on bytes that are no job.
bool read_job(std::FILE *in, Job &job);

// Writes what follows the copier's lines, and flushes them all.
void write_reply_end(std::FILE *out, const Reply &reply);
// Where the reply that `bytes` begins with ends (one past its last byte),
// or 0 while it is not all there.
std::size_t reply_size(const Text &bytes);
// Reads the reply of `size` bytes at the start of `bytes`.
bool parse_reply(const Text &bytes, std::size_t size, Reply &reply);

#endif  // SMFEXPAND_BATCH_PROTOCOL_H_
