/*
 * Runs the two command-line programs for the tests and turns what they leave (a CSV report,
 * printed lines, files on disk) into values that can be compared. A report goes from read_report
 * to read_csv, which calls read_field repeatedly over one shared byte position. Malformed CSV
 * comes back as text in the result, while the report, problem and summary readers record
 * googletest failures themselves, so they belong inside a running test. The directory listings
 * share one recursive walk that sorts as it goes, which makes their order repeatable.
 */
#include "tests/batch_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "tests/support/bytes.h"
#include "tests/support/platform_facts.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

// read_csv compares three bytes and starts reading at offset 3, so both numbers must follow the
// length of this mark.
const char kBom[] = "\xEF\xBB\xBF";
// The order must match the Column enum, since rows are indexed by its values and this list is
// compared whole with the first record.
const std::vector<std::string> kHeader = {"file",
                                          "result",
                                          "code",
                                          "reason",
                                          "bytes before",
                                          "bytes after",
                                          "status bytes added",
                                          "bytes left out",
                                          "output",
                                          "lines"};

// One field from `at`, which is left past the comma or record end after
// it; false with `error` set where the bytes break the rules.
bool read_field(const std::string &bytes, std::size_t &at, std::string &field,
                bool &record_ends, std::string &error) {
  field.clear();
  if (at < bytes.size() && bytes[at] == '"') {
    for (++at;; ++at) {
      // Commas and line breaks are plain data inside quotes, so running out of bytes is the only
      // way this loop fails.
      if (at >= bytes.size()) {
        error = "a quoted field is not closed";
        return false;
      }
      if (bytes[at] == '"') {
        // A doubled quote stands for one: the bytes "a""b" give a"b. The extra step here skips the
        // second quote of the pair.
        if (at + 1 < bytes.size() && bytes[at + 1] == '"') {
          field += '"';
          ++at;
          continue;
        }
        // Past the closing quote only a comma or CRLF is accepted below, so "a"x is refused.
        ++at;
        break;
      }
      field += bytes[at];
    }
  } else {
    while (at < bytes.size() && bytes[at] != ',' && bytes[at] != '\r' &&
           bytes[at] != '\n') {
      if (bytes[at] == '"') {
        error =
            "a quote inside an unquoted field at byte " + std::to_string(at);
        return false;
      }
      field += bytes[at++];
    }
  }
  if (at < bytes.size() && bytes[at] == ',') {
    // A comma promises another field, even an empty one: a, followed by CRLF gives two fields, the
    // second empty.
    ++at;
    record_ends = false;
    return true;
  }
  // The position never exceeds the size, and compare accepts a position equal to it, so the end of
  // input simply fails to match.
  if (bytes.compare(at, 2, "\r\n") == 0) {
    at += 2;
    record_ends = true;
    return true;
  }
  error = at >= bytes.size() ? "the last record has no CRLF"
                             : "a bare CR or LF, or bytes after a quoted "
                               "field, at byte " +
                                   std::to_string(at);
  return false;
}

std::string fs_name(const fs::path &path) {
  return path.filename().u8string();
}

void walk(const fs::path &folder, const std::string &prefix,
          std::vector<std::string> &out, bool files_only) {
  std::vector<fs::directory_entry> entries;
  for (const auto &entry : fs::directory_iterator(folder)) {
    entries.push_back(entry);
  }
  // Names are compared within one folder, not as full paths. With a folder a holding x beside
  // a.mid, the result is a, a/x, a.mid; sorting whole paths would put a.mid before a/x, as '.'
  // sorts below '/'.
  std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
    return fs_name(a.path()) < fs_name(b.path());
  });
  for (const auto &entry : entries) {
    const std::string name = prefix + fs_name(entry.path());
    // is_directory follows links, so the second test keeps a link to a folder from being entered,
    // which could loop. Such a link is listed like a file.
    const bool folder_entry = entry.is_directory() && !entry.is_symlink();
    if (!folder_entry || !files_only) {
      out.push_back(name);
    }
    if (folder_entry) {
      walk(entry.path(), name + "/", out, files_only);
    }
  }
}

}  // namespace

Csv read_csv(const std::string &bytes) {
  Csv csv;
  if (bytes.compare(0, 3, kBom) != 0) {
    csv.error = "no UTF-8 BOM";
    return csv;
  }
  std::size_t at = 3;
  std::vector<std::string> record;
  while (at < bytes.size()) {
    std::string field;
    bool ends = false;
    if (!read_field(bytes, at, field, ends, csv.error)) {
      return csv;
    }
    record.push_back(field);
    if (ends) {
      csv.records.push_back(record);
      record.clear();
    }
  }
  // Fields still held here mean the input stopped right after a comma; read_field itself refuses
  // other unfinished endings.
  if (!record.empty()) {
    csv.error = "a record ends without CRLF";
  }
  return csv;
}

Report read_report(const std::string &path) {
  Report report;
  const auto bytes = read_file(path);
  if (!bytes) {
    ADD_FAILURE() << "no report at " << path;
    return report;
  }
  const Csv csv = read_csv(*bytes);
  // This does not stop the function: records completed before the fault are still checked and
  // returned.
  EXPECT_EQ(csv.error, "") << "report " << path;
  if (csv.records.empty()) {
    ADD_FAILURE() << "the report has no header";
    return report;
  }
  EXPECT_EQ(csv.records[0], kHeader);
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    const auto &record = csv.records[i];
    EXPECT_EQ(record.size(), static_cast<std::size_t>(kColumns)) << "row " << i;
    if (record.empty()) {
      continue;
    }
    // emplace keeps the first row of a repeated name, but the order list below receives both.
    EXPECT_TRUE(report.rows.emplace(record[kFile], record).second)
        << record[kFile] << " has two rows";
    report.order.push_back(record[kFile]);
  }
  return report;
}

std::map<std::string, std::vector<std::string>> problems_told(
    const std::string &err) {
  std::map<std::string, std::vector<std::string>> told;
  // Points into the map's values, which stay in place when std::map gains further entries.
  std::vector<std::string> *current = nullptr;
  for (const std::string &line : lines_of(err, kTextLineEnd)) {
    if (line.compare(0, 2, "  ") == 0 && current != nullptr) {
      current->push_back(line.substr(2));
    } else {
      current = &told[line];
      EXPECT_TRUE(current->empty()) << line << " told twice";
    }
  }
  return told;
}

// The text ends in "; " because expect_summary matches it as the start of a longer line.
std::string counts_text(const Counts &c) {
  return std::to_string(c.expanded) + " expanded, " +
         std::to_string(c.refused) + " refused, " +
         std::to_string(c.unreadable) + " could not be read, " +
         std::to_string(c.unwritable) + " could not be written, " +
         std::to_string(c.kept) + " kept as they were, " +
         std::to_string(c.cancelled) + " cancelled, " +
         std::to_string(c.skipped) + " skipped; ";
}

void expect_summary(const ToolRun &run, const Counts &counts, bool check) {
  const std::vector<std::string> lines = lines_of(run.out, kTextLineEnd);
  ASSERT_EQ(lines.size(), 1u) << run.out;
  const std::string start =
      (check ? "checked, nothing written: " : "") + counts_text(counts);
  EXPECT_EQ(lines[0].substr(0, start.size()), start);
  // Clamping the offset keeps substr from throwing when the line is shorter than the expected
  // start.
  const std::string rest =
      lines[0].substr(std::min(start.size(), lines[0].size()));
  EXPECT_NE(rest.find(" MiB in "), std::string::npos) << rest;
  EXPECT_EQ(rest.substr(rest.size() - 2), " s") << rest;
}

ToolRun run_batch(const std::vector<std::string> &args, const std::string &cwd,
                  const ToolLimits &limits) {
  return run_target(SMFEXPAND_BATCH_BINARY, args, cwd, limits);
}

Oracle run_cli(const std::string &source, const ToolLimits &limits) {
  TempDir dir;
  write_file(dir.file("in.mid"), source);
  const ToolRun run =
      run_target(SMFEXPAND_BINARY, {"in.mid", "out.mid"}, dir.path, limits);
  EXPECT_EQ(run.err, "");
  Oracle oracle{run.status, lines_of(run.out, kTextLineEnd), std::nullopt};
  // After a failing status the destination stays nullopt without a look at the disk.
  if (run.status == 0) {
    oracle.dest = read_file(dir.file("out.mid"));
  }
  return oracle;
}

std::vector<std::string> walk_order(const std::string &dir) {
  std::vector<std::string> out;
  walk(fs::u8path(dir), "", out, false);
  return out;
}

std::vector<std::string> files_under(const std::string &dir) {
  std::vector<std::string> out;
  walk(fs::u8path(dir), "", out, true);
  return out;
}

std::vector<std::string> temporaries_under(const std::string &dir) {
  std::vector<std::string> found;
  for (const std::string &path : walk_order(dir)) {
    // Only the last path component is searched, so a file within a folder of such a name is not
    // itself counted.
    const std::string name = fs_name(fs::u8path(path));
    if (name.find("smfexpand-batch-") != std::string::npos) {
      found.push_back(path);
    }
  }
  return found;
}

void put_file(const std::string &dir, const std::string &path,
              const std::string &bytes) {
  const fs::path full = fs::u8path(dir + "/" + path);
  fs::create_directories(full.parent_path());
  write_file(full.u8string(), bytes);
}

bool path_exists(const std::string &path) {
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling link counts as existing. Passing ec
  // makes a missing path give false instead of an exception.
  return fs::exists(fs::symlink_status(fs::u8path(path), ec));
}
