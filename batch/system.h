#ifndef SMFEXPAND_BATCH_SYSTEM_H_
#define SMFEXPAND_BATCH_SYSTEM_H_

// What the batch program needs of the operating system beyond the file
// system (files.h), one file per platform (system_posix.cc,
// system_win32.cc). Paths are UTF-8 on every platform.
#include <cstdint>
#include <cstdio>

#include "batch/text.h"

// Gives the whole file at `temporary` its final name. Without `replace`, a
// file already at `final_path` is kept and `exists` is set; the temporary
// file is then removed. On any other failure, `error` says why and the
// temporary file is left for the caller to remove.
bool publish_file(const Text &temporary, const Text &final_path, bool replace,
                  bool &exists, Text &error);

// SIGINT and SIGTERM (Ctrl+C and Ctrl+Break on Windows) set a flag that
// interrupted() reads instead of ending the process.
void catch_interrupts();
bool interrupted();
// In a worker, which finishes the copy it has when the run is interrupted
// and ends once its parent has no more for it.
void ignore_interrupts();

// Whether standard error is a terminal (a console on Windows): progress is
// shown only there.
bool error_is_terminal();

// Keeps a stream the parent opened out of the workers it starts later: on
// Windows a worker holding its handle would keep it from being renamed.
void keep_from_workers(std::FILE *stream);

// The worker's standard input and output carry bytes as they are.
void use_binary_standard_streams();

// A stream's position as a count of bytes, past 2 GiB on 32-bit systems.
std::uint64_t stream_position(std::FILE *stream);

// The processors this process may run on: --jobs's default.
unsigned processor_count();

// This process's id, for temporary names that no other run shares.
unsigned long process_id();

// Seconds on a clock that only goes forward.
double seconds_now();

#endif  // SMFEXPAND_BATCH_SYSTEM_H_
