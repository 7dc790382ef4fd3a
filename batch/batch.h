#ifndef SMFEXPAND_BATCH_BATCH_H_
#define SMFEXPAND_BATCH_BATCH_H_

#include "batch/options.h"

// The exit statuses of a run.
inline constexpr int kAllDone = 0;     // every file expanded or kept
inline constexpr int kSomeFailed = 1;  // some file refused, not read or
                                       // not written
inline constexpr int kNotStarted = 2;  // a usage or set-up error: nothing
                                       // written
inline constexpr int kInterrupted = 130;

// The whole run: finds every file, refuses a plan that would write one
// output twice or over its own input, makes the folders, copies with
// workers, then writes the report and the summary line.
int run_batch(const Options &options);

#endif  // SMFEXPAND_BATCH_BATCH_H_
