#ifndef SMFEXPAND_BATCH_NAMES_H_
#define SMFEXPAND_BATCH_NAMES_H_

#include "batch/text.h"

// A name with its letters in one case, as a file system that folds case
// compares it: the letters of the Latin, Greek and Cyrillic alphabets.
// Bytes that are not UTF-8 are kept as they are.
Text folded_name(const Text &name);

// A name as the report writes it: bidirectional controls and invisible
// characters written as <U+XXXX>, so that no name can pass for another,
// and bytes that are not UTF-8 as <0xXX>. Tabs and line breaks are left
// to the CSV's quoting.
Text reported_name(const Text &name);

// A name as a terminal line shows it: as reported, and control characters
// as <U+XXXX> too, so that a name cannot move the cursor or end the line.
Text shown_name(const Text &name);

#endif  // SMFEXPAND_BATCH_NAMES_H_
