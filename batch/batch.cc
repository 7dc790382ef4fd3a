#include "batch/batch.h"

#include <algorithm>
#include <cstdio>

#include "batch/catalog.h"
#include "batch/files.h"
#include "batch/list.h"
#include "batch/names.h"
#include "batch/outcome.h"
#include "batch/plan.h"
#include "batch/pool.h"
#include "batch/progress.h"
#include "batch/report.h"
#include "batch/system.h"
#include "batch/text.h"
#include "batch/worker_process.h"

namespace {

// How often the main thread looks at the copies: what is done is told,
// and the progress line drawn, at most this often.
constexpr int kTickMs = 100;

int set_up_error(const Text &what) {
  std::fprintf(stderr, "smfexpand-batch: error: %s\n", what.c_str());
  return kNotStarted;
}

int set_up_errors(const List<Text> &lines) {
  for (const Text &line : lines) {
    std::fprintf(stderr, "smfexpand-batch: error: %s\n", line.c_str());
  }
  return kNotStarted;
}

Text tag() {
  return ".smfexpand-batch-" + number_text(process_id());
}

// The report is written under a temporary name beside its own, made
// before anything is copied so that a report that cannot be written stops
// the run before it starts.
struct ReportFile {
  Text path;
  Text temporary;
  std::FILE *stream = nullptr;
};

bool open_report(const Text &path, ReportFile &report, Text &error) {
  report.path = path;
  const Text folder = folder_part(path);
  report.temporary =
      (folder.empty() ? Text() : folder + "/") + tag() + "-report.tmp";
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
  Text error;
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
  double started = seconds_now();
  double drawn = 0;  // when it was last drawn
};

void draw(ProgressLine &line, const Text &text) {
  Text padded = text;
  if (padded.size() < line.width) {
    padded.append(line.width - padded.size(), ' ');
  }
  line.width = text.size();
  std::fprintf(stderr, "\r%s\r", padded.c_str());
  std::fflush(stderr);
}

void clear(ProgressLine &line) {
  if (line.width > 0) {
    std::fprintf(stderr, "\r%s\r", Text(line.width, ' ').c_str());
    std::fflush(stderr);
    line.width = 0;
  }
}

double seconds_since(double start) {
  return seconds_now() - start;
}

// A file that was not expanded nor kept, on standard error: its name, what
// became of it, and the copier's lines as it printed them.
void tell_problem(const Catalog &catalog, const Item &item) {
  Text text =
      shown_name(source_path(catalog, item)) + ": " + result_word(item.result);
  if (item.code < 0) {
    text += " (code " + number_text(item.code) + ")";
  }
  text += "\n";
  const Text &lines = text_of(catalog, item.lines);
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find('\n', at);
    text += "  " + lines.substr(at, end - at) + "\n";
    at = end + 1;
  }
  const Text &note = text_of(catalog, item.note);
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
  List<std::uint32_t> jobs;
  Text scratch;  // the folder of a check's copies
};

Job job_for(const Run &run, const Item &item, std::size_t slot) {
  Job job;
  job.source = source_path(run.catalog, item);
  const Text name = tag() + "-" + number_text(slot) + ".tmp";
  if (run.options.check) {
    job.temporary = run.scratch + "/" + name.substr(1);
    job.mode = Mode::kCheck;
    return job;
  }
  job.final_path = output_path(run.catalog, item, run.options.dest);
  job.temporary = folder_part(job.final_path) + "/" + name;
  job.mode = run.options.overwrite ? Mode::kReplace : Mode::kKeep;
  return job;
}

int refuse(Run &run, const Text &error) {
  discard_report(run.report);
  take_back(run.made);
  return set_up_error(error);
}

// Everything before the first copy: the catalog, then DEST_DIR and what
// would be written in it, then the report's file. Returns 0 or the exit
// status of a run that cannot start; nothing it made is left then.
int prepare(Run &run) {
  const Options &options = run.options;
  Text error;
  if (!catalog_sources(options.sources, options.dest, run.catalog, error)) {
    return set_up_error(error);
  }
  if (!options.check) {
    bool folds = false;
    if (!make_destination(options.dest, run.made, error) ||
        !destination_folds_case(options.dest, folds, error)) {
      return refuse(run, error);
    }
    const List<Text> twins = find_twins(run.catalog, folds);
    if (!twins.empty()) {
      take_back(run.made);
      return set_up_errors(twins);
    }
  } else {
    run.scratch = temporary_folder();
  }
  List<Text> errors;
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

// What the main loop looks at between waits: what is done is told, and
// the progress line drawn at most every kTickMs.
struct Telling {
  Run &run;
  Copying &copying;
  ProgressLine line;
  std::uint64_t bytes;
};

void tell_progress(void *context) {
  Telling &telling = *static_cast<Telling *>(context);
  Copying &copying = telling.copying;
  if (interrupted()) {
    copying.stop = true;
  }
  bool cleared = false;
  for (const std::uint32_t index : copying.told) {
    const Item &item = telling.run.catalog.items[index];
    if (is_problem(item.result)) {
      if (!cleared) {
        clear(telling.line);
        cleared = true;
      }
      tell_problem(telling.run.catalog, item);
    }
  }
  copying.told.clear();
  ProgressLine &line = telling.line;
  const double now = seconds_now();
  if (line.shown && (cleared || now - line.drawn >= kTickMs / 1000.0)) {
    line.drawn = now;
    draw(line,
         progress_text({copying.files_done, telling.run.jobs.size(),
                        copying.bytes_done, telling.bytes, copying.refused,
                        copying.failed, seconds_since(line.started)}));
  }
}

Job job_of(const void *context, const Item &item, std::size_t slot) {
  return job_for(*static_cast<const Run *>(context), item, slot);
}

// Copies every job; on an interrupt, the copies under way finish and the
// rest are cancelled.
bool copy_jobs(Run &run, List<WorkerProcess> &workers) {
  Copying copying{run.catalog, run.jobs, job_of, &run, 0, false,
                  0,           0,        0,      0,    {}};
  Telling telling{run, copying, ProgressLine(), total_bytes(run)};
  telling.line.shown = error_is_terminal();
  copy_all(copying, workers, kTickMs, tell_progress, &telling);
  clear(telling.line);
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
  for (const Item &item : run.catalog.items) {
    if (item.kind == Kind::kUnlistable) {
      tell_problem(run.catalog, item);
    }
  }
  const double started = seconds_now();
  bool finished = false;
  if (!interrupted()) {
    List<WorkerProcess> workers;
    Text error;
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
