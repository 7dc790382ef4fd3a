/*
 * Writes the outcome of a run as CSV, one row for each catalog item that is not a folder.
 * write_report puts out the header and has report_line build the rows; reason_of picks the
 * explanation and csv_cell makes texts fit for a cell. The catalog is only read, so the results
 * have to be settled before the call.
 */
#include "batch/report.h"

#include "batch/text.h"

#include "batch/names.h"
#include "batch/outcome.h"

namespace {

// report_line joins its cells by hand in this order, so the two must change together.
const char kColumns[] =
    "file,result,code,reason,bytes before,bytes after,status bytes added,"
    "bytes left out,output,lines";

const char kKeptReason[] =
    "its output was already there (--overwrite "
    "replaces it)";
const char kCancelledReason[] =
    "the run was interrupted before this file was copied";
const char kLeftReason[] = "no worker was left to copy it";

Text number(std::uint64_t value) {
  return number_text(value);
}

Text reason_of(const Catalog &catalog, const Item &item) {
  const Text &note = text_of(catalog, item.note);
  switch (item.result) {
    case Result::kRefused:
    case Result::kUnreadable:
    case Result::kUnwritable:
      // A note comes first: for a worker that ended mid-copy, it is what tells the cause.
      return note.empty() ? code_meaning(item.code) : note;
    case Result::kKept:
      return kKeptReason;
    case Result::kCancelled:
      return kCancelledReason;
    case Result::kSkipped:
      return skip_reason(item.kind);
    case Result::kPending:
      return kLeftReason;
    default:
      return "";
  }
}

// True for failed attempts as well; it asks whether a copy was tried, not whether it succeeded.
bool was_copied(const Item &item) {
  return item.kind == Kind::kFile && item.result != Result::kKept &&
         item.result != Result::kCancelled && item.result != Result::kPending;
}

Text report_line(const Catalog &catalog, const Item &item, const Text &dest) {
  const bool expanded = item.result == Result::kExpanded;
  // A note stands for a lost worker or a failed rename, which the copier's code does not explain,
  // so the code cell is left empty.
  const bool copied = was_copied(item) && item.note == 0;
  Text lines = text_of(catalog, item.lines);
  if (!lines.empty()) {
    // Each stored line ends in a newline; dropping the last keeps the cell from ending in a blank
    // line.
    lines.pop_back();
  }
  // Numbers are written as they are; texts as csv_cell keeps them.
  const Text texts[] = {
      reported_name(source_path(catalog, item)),
      result_word(item.result),
      reason_of(catalog, item),
      !dest.empty() && (expanded || item.result == Result::kKept)
          ? reported_name(output_path(catalog, item, dest))
          : "",
      lines,
  };
  Text line = csv_cell(texts[0]) + ',' + csv_cell(texts[1]) + ',';
  line += copied ? number_text(item.code) : "";
  line += ',' + csv_cell(texts[2]) + ',';
  line += item.kind == Kind::kFile ? number(item.size) : "";
  line += ',';
  line += expanded ? number(item.written) : "";
  line += ',';
  // For a file of 100 bytes of which 90 were read and 95 written, this gives 5 added, and the next
  // cell gives 10 left out.
  line += expanded ? number(item.written - item.read) : "";
  line += ',';
  // The sizes are unsigned: if more was read than the catalog's size, the difference would wrap,
  // so the cell stays empty.
  line +=
      expanded && item.size >= item.read ? number(item.size - item.read) : "";
  line += ',' + csv_cell(texts[3]) + ',' + csv_cell(texts[4]);
  return line;
}

}  // namespace

Text csv_cell(const Text &text) {
  Text cell = text;
  // Done before the quoting, so that the apostrophe ends up inside the quotes: =a,b becomes
  // "'=a,b".
  if (!cell.empty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' ||
                        cell[0] == '@' || cell[0] == '\t' || cell[0] == '\r')) {
    cell.insert_front('\'');
  }
  if (cell.find_first_of(",\"\r\n") == Text::npos) {
    return cell;
  }
  Text quoted = "\"";
  for (const char c : cell) {
    quoted += c;
    if (c == '"') {
      quoted += '"';
    }
  }
  return quoted + "\"";
}

void write_report(std::FILE *out, const Catalog &catalog, const Text &dest) {
  std::fputs("\xEF\xBB\xBF", out);
  std::fputs(kColumns, out);
  std::fputs("\r\n", out);
  for (const Item &item : catalog.items) {
    if (item.kind == Kind::kFolder) {
      continue;
    }
    std::fputs(report_line(catalog, item, dest).c_str(), out);
    std::fputs("\r\n", out);
  }
}
