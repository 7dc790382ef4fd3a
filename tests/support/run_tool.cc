/*
 * Runs programs built for the target, behind a launcher's words where there are some, and reports
 * on standard error why a run was stopped. target_launcher splits the configured text; run_target
 * hands the words to run_tool as an argument list, while target_command joins them into one quoted
 * shell line.
 */
#include "tests/support/run_tool.h"

#include <algorithm>
#include <cstdio>

void report_if_stopped(const std::string &program, const ToolLimits &limits,
                       const ToolRun &run) {
  const char *why = nullptr;
  // Declared out here because why points into it until the message is printed.
  std::string signal;
  if (run.status == kTimedOut) {
    why = "still running at the time limit; killed";
  } else if (run.status == kPrintedTooMuch) {
    why = "printed more than the test captures; killed";
  } else if (run.status == kNotStarted) {
    why = "could not be started";
  } else if (run.status > kKilledBySignal && run.status < kTimedOut) {
    // Status 1009 gives "killed by signal 9".
    signal = "killed by signal " + std::to_string(run.status - kKilledBySignal);
    why = signal.c_str();
  }
  if (why != nullptr) {
    std::fprintf(stderr, "run_tool: %s: %s (limits: %d s, %lu file bytes)\n",
                 program.c_str(), why, limits.seconds, limits.file_bytes);
  }
}

std::vector<std::string> target_launcher() {
  std::vector<std::string> words;
  const std::string launcher = SMFEXPAND_TARGET_LAUNCHER;
  std::size_t start = 0;
  while (start < launcher.size()) {
    // When no space is left, find returns npos and the size takes its place, so start ends one
    // past the text and the loop stops.
    const std::size_t end =
        std::min(launcher.find(' ', start), launcher.size());
    // Leading or doubled spaces give empty words, which are skipped.
    if (end > start) {
      words.push_back(launcher.substr(start, end - start));
    }
    start = end + 1;
  }
  return words;
}

ToolRun run_target(const std::string &program,
                   const std::vector<std::string> &args, const std::string &cwd,
                   const ToolLimits &limits) {
  std::vector<std::string> command = target_launcher();
  if (command.empty()) {
    return run_tool(program, args, cwd, limits);
  }
  command.push_back(program);
  command.insert(command.end(), args.begin(), args.end());
  // A copy, since erasing the first word shifts the others down into its place.
  const std::string launcher = command.front();
  command.erase(command.begin());
  return run_tool(launcher, command, cwd, limits);
}

namespace {

// The word in single quotes, for a POSIX shell: nothing in it is special
// there but a single quote, which ends the quotes, is escaped, and opens
// them again.
std::string shell_quoted(const std::string &word) {
  std::string quoted = "'";
  for (const char c : word) {
    // For example, it's becomes 'it'\''s'.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

}  // namespace

std::string target_command(const std::string &program) {
  std::string line;
  for (const std::string &word : target_launcher()) {
    line += shell_quoted(word) + " ";
  }
  return line + shell_quoted(program);
}
