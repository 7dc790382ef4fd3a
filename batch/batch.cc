#include "batch/batch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "batch/catalog.h"
#include "batch/names.h"
#include "batch/outcome.h"
#include "batch/plan.h"
#include "batch/pool.h"
#include "batch/progress.h"
#include "batch/report.h"
#include "batch/system.h"
#include "batch/worker_process.h"

namespace fs = std::filesystem;

namespace {

// How often the main thread looks at the copies: what is done is told,
// and the progress line drawn, at most this often.
constexpr int kTickMs = 100;

using Clock = std::chrono::steady_clock;

int set_up_error(const std::string &what) {
  std::fprintf(stderr, "smfexpand-batch: error: %s\n", what.c_str());
  return kNotStarted;
}

int set_up_errors(const std::vector<std::string> &lines) {
  for (const std::string &line : lines) {
    std::fprintf(stderr, "smfexpand-batch: error: %s\n", line.c_str());
  }
  return kNotStarted;
}

std::string tag() {
  return ".smfexpand-batch-" + std::to_string(process_id());
}

// The report is written under a temporary name beside its own, made
// before anything is copied so that a report that cannot be written stops
// the run before it starts.
struct ReportFile {
  std::string path;
  std::string temporary;
  std::FILE *stream = nullptr;
};

bool open_report(const std::string &path, ReportFile &report,
                 std::string &error) {
  report.path = path;
  const fs::path folder = fs::u8path(path).parent_path();
  report.temporary =
      (folder.empty() ? std::string() : folder.u8string() + "/") + tag() +
      "-report.tmp";
  report.stream = std::fopen(report.temporary.c_str(), "wb");
  if (report.stream == nullptr) {
    error = "cannot write the report " + shown_name(path);
    return false;
  }
  keep_from_workers(report.stream);
  return true;
}

void discard_report(ReportFile &report) {
  if (report.stream != nullptr) {
    std::fclose(report.stream);
    std::remove(report.temporary.c_str());
    report.stream = nullptr;
  }
}

bool close_report(ReportFile &report) {
  const bool closed = std::fclose(report.stream) == 0;
  report.stream = nullptr;
  bool exists = false;
  std::string error;
  if (closed &&
      publish_file(report.temporary, report.path, true, exists, error)) {
    return true;
  }
  std::remove(report.temporary.c_str());
  std::fprintf(stderr,
               "smfexpand-batch: error: cannot write the report %s: %s\n",
               shown_name(report.path).c_str(),
               closed ? error.c_str() : "the disk may be full");
  return false;
}

// The progress line, on a terminal: drawn over itself, never more often
// than the main thread looks.
struct ProgressLine {
  bool shown = false;
  std::size_t width = 0;
  Clock::time_point started = Clock::now();
};

void draw(ProgressLine &line, const std::string &text) {
  std::string padded = text;
  if (padded.size() < line.width) {
    padded.append(line.width - padded.size(), ' ');
  }
  line.width = text.size();
  std::fprintf(stderr, "\r%s\r", padded.c_str());
  std::fflush(stderr);
}

void clear(ProgressLine &line) {
  if (line.width > 0) {
    std::fprintf(stderr, "\r%s\r", std::string(line.width, ' ').c_str());
    std::fflush(stderr);
    line.width = 0;
  }
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A file that was not expanded nor kept, on standard error: its name, what
// became of it, and the copier's lines as it printed them.
void tell_problem(const Catalog &catalog, const Item &item) {
  std::string text =
      shown_name(source_path(catalog, item)) + ": " + result_word(item.result);
  if (item.code < 0) {
    text += " (code " + std::to_string(item.code) + ")";
  }
  text += "\n";
  const std::string &lines = text_of(catalog, item.lines);
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find('\n', at);
    text += "  " + lines.substr(at, end - at) + "\n";
    at = end + 1;
  }
  const std::string &note = text_of(catalog, item.note);
  if (!note.empty()) {
    text += "  " + note + "\n";
  }
  std::fputs(text.c_str(), stderr);
}

bool is_problem(Result result) {
  return result == Result::kRefused || result == Result::kUnreadable ||
         result == Result::kUnwritable;
}

struct Run {
  const Options &options;
  Catalog catalog;
  MadeFolders made;
  ReportFile report;
  std::vector<std::uint32_t> jobs;
  std::string scratch;  // the folder of a check's copies
};

Job job_for(const Run &run, const Item &item, std::size_t slot) {
  Job job;
  job.source = source_path(run.catalog, item);
  const std::string name = tag() + "-" + std::to_string(slot) + ".tmp";
  if (run.options.check) {
    job.temporary = run.scratch + "/" + name.substr(1);
    job.mode = Mode::kCheck;
    return job;
  }
  job.final_path = output_path(run.catalog, item, run.options.dest);
  const std::string folder =
      fs::u8path(job.final_path).parent_path().u8string();
  job.temporary = folder + "/" + name;
  job.mode = run.options.overwrite ? Mode::kReplace : Mode::kKeep;
  return job;
}

int refuse(Run &run, const std::string &error) {
  discard_report(run.report);
  take_back(run.made);
  return set_up_error(error);
}

// Everything before the first copy: the catalog, then DEST_DIR and what
// would be written in it, then the report's file. Returns 0 or the exit
// status of a run that cannot start; nothing it made is left then.
int prepare(Run &run) {
  const Options &options = run.options;
  std::string error;
  if (!catalog_sources(options.sources, options.dest, run.catalog, error)) {
    return set_up_error(error);
  }
  if (!options.check) {
    bool folds = false;
    if (!make_destination(options.dest, run.made, error) ||
        !destination_folds_case(options.dest, folds, error)) {
      return refuse(run, error);
    }
    const std::vector<std::string> twins = find_twins(run.catalog, folds);
    if (!twins.empty()) {
      take_back(run.made);
      return set_up_errors(twins);
    }
  } else {
    std::error_code ec;
    run.scratch = fs::temp_directory_path(ec).u8string();
    if (ec) {
      return set_up_error("no folder for temporary files: " + ec.message());
    }
  }
  std::vector<std::string> errors;
  run.jobs = plan_copies(run.catalog, options.dest, options.overwrite, errors);
  if (!errors.empty()) {
    take_back(run.made);
    return set_up_errors(errors);
  }
  if (!options.check &&
      !make_folders(run.catalog, options.dest, run.made, error)) {
    return refuse(run, error);
  }
  if (!options.report.empty() &&
      !open_report(options.report, run.report, error)) {
    return refuse(run, error);
  }
  return 0;
}

int worker_count(const Options &options, std::size_t jobs) {
  std::size_t count = options.jobs > 0 ? static_cast<std::size_t>(options.jobs)
                                       : processor_count();
  return static_cast<int>(std::min(count, jobs));
}

std::uint64_t total_bytes(const Run &run) {
  std::uint64_t bytes = 0;
  for (const std::uint32_t index : run.jobs) {
    bytes += run.catalog.items[index].size;
  }
  return bytes;
}

// Copies every job; on an interrupt, the copies under way finish and the
// rest are cancelled.
bool copy_jobs(Run &run, std::vector<WorkerProcess> &workers) {
  Copying copying{run.catalog, run.jobs,
                  [&run](const Item &item, std::size_t slot) {
                    return job_for(run, item, slot);
                  }};
  ProgressLine line;
  line.shown = error_is_terminal();
  const std::uint64_t bytes = total_bytes(run);
  std::vector<std::uint32_t> told;
  auto last_drawn = Clock::now() - std::chrono::seconds(1);
  const auto tick = [&] {
    if (interrupted()) {
      copying.stop = true;
    }
    {
      const std::lock_guard<std::mutex> lock(copying.mutex);
      told.swap(copying.told);
    }
    bool cleared = false;
    for (const std::uint32_t index : told) {
      const Item &item = run.catalog.items[index];
      if (is_problem(item.result)) {
        if (!cleared) {
          clear(line);
          cleared = true;
        }
        const std::lock_guard<std::mutex> lock(copying.mutex);
        tell_problem(run.catalog, item);
      }
    }
    told.clear();
    const bool due =
        Clock::now() - last_drawn >= std::chrono::milliseconds(kTickMs);
    if (line.shown && (due || cleared)) {
      last_drawn = Clock::now();
      draw(line, progress_text({copying.files_done, run.jobs.size(),
                                copying.bytes_done, bytes, copying.refused,
                                copying.failed, seconds_since(line.started)}));
    }
  };
  copy_all(copying, workers, kTickMs, tick);
  clear(line);
  return !copying.stop;
}

Tally tally_of(const Catalog &catalog) {
  Tally tally;
  for (const Item &item : catalog.items) {
    switch (item.result) {
      case Result::kExpanded:
        tally.expanded += 1;
        break;
      case Result::kRefused:
        tally.refused += 1;
        break;
      case Result::kUnreadable:
      case Result::kPending:
        tally.unreadable += item.kind == Kind::kFolder ? 0 : 1;
        break;
      case Result::kUnwritable:
        tally.unwritable += 1;
        break;
      case Result::kKept:
        tally.kept += 1;
        break;
      case Result::kCancelled:
        tally.cancelled += 1;
        break;
      case Result::kSkipped:
        tally.skipped += 1;
        break;
    }
    if (item.kind == Kind::kFile && item.result != Result::kKept &&
        item.result != Result::kCancelled && item.result != Result::kPending) {
      tally.bytes += item.size;
    }
  }
  return tally;
}

}  // namespace

int run_batch(const Options &options) {
  Run run{options, {}, {}, {}, {}, {}};
  // Caught from the start, so that an interrupt during the set-up leaves
  // nothing made behind; workers set their own.
  catch_interrupts();
  const int status = prepare(run);
  if (status != 0) {
    return status;
  }
  const Clock::time_point started = Clock::now();
  bool finished = false;
  if (!interrupted()) {
    std::vector<WorkerProcess> workers;
    std::string error;
    if (!start_workers(worker_count(options, run.jobs.size()), workers,
                       error)) {
      return refuse(run, "cannot start the workers: " + error);
    }
    finished = copy_jobs(run, workers) && !interrupted();
  }
  if (!finished) {
    for (const std::uint32_t index : run.jobs) {
      Item &item = run.catalog.items[index];
      if (item.result == Result::kPending) {
        item.result = Result::kCancelled;
      }
    }
  }
  bool reported = true;
  if (run.report.stream != nullptr) {
    write_report(run.report.stream, run.catalog, options.dest);
    reported = close_report(run.report);
  }
  const Tally tally = tally_of(run.catalog);
  std::printf(
      "%s\n",
      summary_text(tally, seconds_since(started), options.check).c_str());
  std::fflush(stdout);
  if (!finished) {
    return kInterrupted;
  }
  const bool failed =
      tally.refused + tally.unreadable + tally.unwritable > 0 || !reported;
  return failed ? kSomeFailed : kAllDone;
}
