#ifndef SMFEXPAND_BATCH_OUTCOME_H_
#define SMFEXPAND_BATCH_OUTCOME_H_

#include <cstdint>

#include "batch/catalog.h"
#include "cli/result_code.h"

// What a copy's code makes of a file: expanded; refused, for what the file
// holds; could not be read, where its input could not be opened or
// closed; or could not be written, where the output failed.
Result result_of_code(ResultCode code);

// The report's word for a result: "expanded", "refused", ...
const char *result_word(Result result);

// What a code means, in the words of the README's table of exit codes.
const char *code_meaning(ResultCode code);

// Why an item that is not copied was skipped, or could not be read.
const char *skip_reason(Kind kind);

#endif  // SMFEXPAND_BATCH_OUTCOME_H_
