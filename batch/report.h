#ifndef SMFEXPAND_BATCH_REPORT_H_
#define SMFEXPAND_BATCH_REPORT_H_

#include <cstdio>
#include "batch/text.h"

#include "batch/catalog.h"

// The CSV report, in the web page's columns and written as it writes its
// own (RFC 4180, UTF-8 with a byte order mark, lines ended by CRLF, a text
// a spreadsheet would take for a formula kept as text), the last two where
// the copy went and the copier's diagnostic lines. A line for every file
// and skipped entry, in the order they were found.
Text csv_cell(const Text &text);
void write_report(std::FILE *out, const Catalog &catalog, const Text &dest);

#endif  // SMFEXPAND_BATCH_REPORT_H_
