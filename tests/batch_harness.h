#ifndef SMFEXPAND_TESTS_BATCH_HARNESS_H_
#define SMFEXPAND_TESTS_BATCH_HARNESS_H_

// What the suites of smfexpand-batch share: its run, smfexpand's run of
// one file as the oracle of each copy, the report read back as a CSV
// reader reads it, and the files a run leaves.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_tool.h"

// The report's columns, in order.
enum Column {
  kFile,
  kResult,
  kCode,
  kReason,
  kBytesBefore,
  kBytesAfter,
  kStatusBytesAdded,
  kBytesLeftOut,
  kOutput,
  kLines,
  kColumns
};

// A CSV file read strictly to RFC 4180 with a UTF-8 BOM: records ended by
// CRLF, a field quoted where it holds a comma, quote, CR or LF. `error`
// says where the bytes break those rules; empty when they keep them.
struct Csv {
  std::vector<std::vector<std::string>> records;
  std::string error;
};
Csv read_csv(const std::string &bytes);

// The report's rows after its header, keyed by the file column; `order`
// holds that column in the order of the rows. Test failures are added for
// a header other than the one written, a row of another width, or a file
// named twice.
struct Report {
  std::map<std::string, std::vector<std::string>> rows;
  std::vector<std::string> order;
};
Report read_report(const std::string &path);

// What smfexpand-batch told on standard error of each file that was not
// expanded: its first line, then the lines indented under it.
std::map<std::string, std::vector<std::string>> problems_told(
    const std::string &err);

// The summary's counts, as a run prints them before the bytes and time.
struct Counts {
  int expanded = 0, refused = 0, unreadable = 0, unwritable = 0, kept = 0,
      cancelled = 0, skipped = 0;
};
std::string counts_text(const Counts &counts);
// The run printed exactly one line on standard output: the summary, with
// these counts (with --check, after "checked, nothing written: ").
void expect_summary(const ToolRun &run, const Counts &counts,
                    bool check = false);

// smfexpand-batch run in `cwd`.
ToolRun run_batch(const std::vector<std::string> &args, const std::string &cwd,
                  const ToolLimits &limits = {});

// What `smfexpand in.mid out.mid` makes of `source`: its status, its lines
// and out.mid (nullopt where it left none), run in a folder of its own.
struct Oracle {
  int status;
  std::vector<std::string> lines;
  std::optional<std::string> dest;
};
Oracle run_cli(const std::string &source, const ToolLimits &limits = {});

// The paths, relative to `dir`, of every file and folder under it, in the
// order smfexpand-batch walks them: each folder's entries in byte order
// of their names, a folder's contents right after it.
std::vector<std::string> walk_order(const std::string &dir);
// The files alone under `dir`, in walk order.
std::vector<std::string> files_under(const std::string &dir);
// Every file or folder under `dir` whose name is one of smfexpand-batch's
// temporary names.
std::vector<std::string> temporaries_under(const std::string &dir);

// Makes the folders of `path` (relative to `dir`) and writes it.
void put_file(const std::string &dir, const std::string &path,
              const std::string &bytes);
bool path_exists(const std::string &path);

#endif  // SMFEXPAND_TESTS_BATCH_HARNESS_H_
