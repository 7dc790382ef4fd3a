/*
 * Gives the tests what they share: bytes from and to hex text, small MIDI files built from them,
 * scratch folders and files, and programs run for the target. smf_header and smf_track return
 * strings to be joined into a file, which write_file stores unchanged. run_target and
 * target_command both start from the words of target_launcher, so a test that runs a program
 * directly and one that goes through a shell use the same emulator.
 */
#include "tests/support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

// Collects two digits, high one first, into each byte. Other characters are skipped even between
// the digits of one byte, so "4 D" gives 4D too; a single digit left at the end adds nothing.
std::string hex(const char *text) {
  std::string bytes;
  int nibbles = 0;
  int value = 0;
  for (const char *p = text; *p != '\0'; ++p) {
    const char c = *p;
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      continue;
    }
    value = value * 16 + digit;
    if (++nibbles == 2) {
      bytes.push_back(static_cast<char>(value));
      nibbles = 0;
      value = 0;
    }
  }
  return bytes;
}

std::string to_hex(const std::string &bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    // Unsigned first: a negative char would give a negative index into kDigits.
    const auto byte = static_cast<unsigned char>(c);
    if (!text.empty()) {
      text.push_back(' ');
    }
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

std::vector<std::string> lines_of(const std::string &text,
                                  const std::string &line_end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Text that ends with a line end gives no empty last line: "a\nb\n" gives two lines, while
  // "a\n\nb" keeps the empty one in the middle.
  while (start < text.size()) {
    std::size_t end = text.find(line_end, start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + line_end.size();
  }
  return lines;
}

namespace {

// The low `width` bytes of the value, most significant first as MIDI files store numbers: be(96,
// 2) is 00 60, from shifts 8 and 0.
std::string be(unsigned long value, int width) {
  std::string bytes;
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  return bytes;
}

}  // namespace

std::string smf_header(int tracks) {
  return hex("4D 54 68 64 00 00 00 06 00 01") + be(tracks, 2) + hex("00 60");
}

// A declared length of zero or more is written as given, even if it does not match the body, so
// that tests can make tracks with a false length. A negative one stands for the body's size.
std::string smf_track(const std::string &body, long declared_length) {
  const unsigned long length =
      declared_length < 0 ? body.size()
                          : static_cast<unsigned long>(declared_length);
  return hex("4D 54 72 6B") + be(length, 4) + body;
}

TempDir::TempDir() {
  const std::filesystem::path base =
      std::filesystem::u8path(SMFEXPAND_SCRATCH_DIR);
  std::filesystem::create_directories(base);
  std::random_device random;
  for (;;) {
    const std::filesystem::path candidate =
        base / ("smfexpand-test-" + std::to_string(random()));
    // False means that the folder exists already; the loop then draws another name.
    if (std::filesystem::create_directory(candidate)) {
      path = candidate.u8string();
      return;
    }
  }
}

TempDir::~TempDir() {
  // With an error_code, remove_all reports a failure to delete without throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// Binary mode keeps line ends as they are; text mode on Windows would write LF as CR LF.
void write_file(const std::string &path, const std::string &bytes) {
  std::ofstream file(std::filesystem::u8path(path),
                     std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> read_file(const std::string &path) {
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Statuses between kKilledBySignal and kTimedOut carry a signal number: 1009 is reported as signal
// 9. An ordinary exit status prints nothing.
void report_if_stopped(const std::string &program, const ToolLimits &limits,
                       const ToolRun &run) {
  const char *why = nullptr;
  // Declared out here because `why` may point into it until the message is printed.
  std::string signal;
  if (run.status == kTimedOut) {
    why = "still running at the time limit; killed";
  } else if (run.status == kPrintedTooMuch) {
    why = "printed more than the test captures; killed";
  } else if (run.status == kNotStarted) {
    why = "could not be started";
  } else if (run.status > kKilledBySignal && run.status < kTimedOut) {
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
    // find gives npos for the last word, which min turns into the end of the text. Several spaces
    // in a row make no empty words.
    const std::size_t end =
        std::min(launcher.find(' ', start), launcher.size());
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
  // The launcher becomes the program to run, and the real program goes after the launcher's own
  // words and before its arguments.
  command.push_back(program);
  command.insert(command.end(), args.begin(), args.end());
  const std::string launcher = command.front();
  command.erase(command.begin());
  return run_tool(launcher, command, cwd, limits);
}

namespace {

// The word in single quotes, for a POSIX shell: nothing in it is special
// there but a single quote, which ends the quotes, is escaped, and opens
// them again.
std::string shell_quoted(const std::string &word) {
  // For example, it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (const char c : word) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

}  // namespace

// The program comes last with no space after it, so a caller adds a space before any arguments.
std::string target_command(const std::string &program) {
  std::string line;
  for (const std::string &word : target_launcher()) {
    line += shell_quoted(word) + " ";
  }
  return line + shell_quoted(program);
}
