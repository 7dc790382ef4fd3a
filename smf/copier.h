#ifndef SMFEXPAND_SMF_COPIER_H_
#define SMFEXPAND_SMF_COPIER_H_

#include <cstdio>

#include "cli/result_code.h"

// Copies the Standard MIDI File read from `in` to `out`, giving every channel
// event its own status byte and rewriting each track's length. `out` must be
// seekable: each track's length field is patched once the track is written.
// Returns RESULT_OK, or a negative code after printing its diagnostic lines.
ResultCode copy_midi_file(std::FILE *in, std::FILE *out);

#endif  // SMFEXPAND_SMF_COPIER_H_
