// The copier as the web page runs it, in WebAssembly under Node.js (with
// the host's files): every end-to-end case must print the same lines,
// return the same code and leave the same DEST as the command line does;
// every whole-file fixture must give what the in-memory reference gives;
// and the C library's streams must be laid out as the byte calls assume
// (or those calls would be the library's, slower). Prints what differs;
// exits 1 if anything does.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/front_end.h"
#include "fuzz/reference.h"
#include "smf/byte_io.h"
#include "tests/bytes.h"
#include "tests/end_to_end_cases.h"
#include "tests/fixtures.h"
#include "tests/scratch.h"

namespace fs = std::filesystem;

namespace {

// MuslStream's fields moved on by `Words` pointers: a layout wrong in
// every field, which the check must refuse.
template <int Words>
struct Padding {
  void *words[Words];
};
template <int Words>
struct Shifted : Padding<Words>, MuslStream {};

int failures = 0;
int left_out = 0;

bool needs_hard_link(const Case &c) {
  return std::find(c.args.begin(), c.args.end(), "hard.mid") != c.args.end();
}

void fail(const std::string &what) {
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  ++failures;
}

void check_layouts() {
  if (!kMuslLayoutHolds || !stream_layout_holds<MuslStream>()) {
    fail("the C library's streams are not laid out as MuslStream says");
  }
  if (stream_layout_holds<Shifted<1>>() || stream_layout_holds<Shifted<2>>() ||
      stream_layout_holds<Shifted<5>>()) {
    fail("the layout check takes a wrong layout for the right one");
  }
}

// One case, in a scratch folder of its own, with standard output in a
// file: as end_to_end_test.cc runs the command line.
void run_case(const Case &c, const std::string &capture) {
  TempDir dir;
  const fs::path folder = fs::u8path(dir.path);
  std::error_code error;
  if (c.source) {
    write_file(dir.file(c.source_name), *c.source);
    // This emscripten makes no hard links (EMLINK): the cases that need
    // one are left out, and said so.
    fs::create_hard_link(folder / fs::u8path(c.source_name),
                         folder / "hard.mid", error);
    if (error && needs_hard_link(c)) {
      std::fprintf(stderr, "left out: %s: no hard link here (%s)\n", c.name,
                   error.message().c_str());
      ++left_out;
      return;
    }
    fs::create_symlink(kSource, folder / "link.mid", error);
    if (error) {
      fail(std::string(c.name) + ": no symbolic link: " + error.message());
    }
  }
  fs::create_directory(folder / "sub", error);
  if (c.old_dest) {
    write_file(dir.file(kDest), *c.old_dest);
  }
  std::vector<std::string> words = {"smfexpand"};
  words.insert(words.end(), c.args.begin(), c.args.end());
  std::vector<char *> argv;
  for (std::string &word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  static StreamBuffer input_buffer;
  static StreamBuffer output_buffer;
  const fs::path here = fs::current_path();
  fs::current_path(folder, error);
  std::fflush(stdout);
  if (std::freopen(capture.c_str(), "w", stdout) == nullptr) {
    fail(std::string(c.name) + ": standard output cannot be captured");
    return;
  }
  const int code = run_smfexpand(static_cast<int>(words.size()), argv.data(),
                                 input_buffer, output_buffer);
  std::fflush(nullptr);
  std::freopen("/dev/null", "w", stdout);
  fs::current_path(here, error);

  const std::string name = c.name;
  if (lines_of(read_file(capture).value_or("")) != c.lines) {
    fail(name +
         ": standard output differs: " + read_file(capture).value_or(""));
  }
  if (code != c.code) {
    fail(name + ": code " + std::to_string(code) + ", not " +
         std::to_string(c.code));
  }
  const auto checked = read_file(dir.file(c.checked));
  if (checked.has_value() != c.expected.has_value() ||
      (checked && *checked != *c.expected)) {
    fail(name + ": " + c.checked +
         " differs: " + (checked ? to_hex(*checked) : std::string("(none)")));
  }
}

// `smfexpand SOURCE DEST` on one fixture, held against the reference.
void run_fixture(const Fixture &f) {
  TempDir dir;
  write_file(dir.file(kSource), f.bytes);
  std::string source = dir.file(kSource);
  std::string dest = dir.file(kDest);
  char program[] = "smfexpand";
  char *argv[] = {program, source.data(), dest.data(), nullptr};
  static StreamBuffer input_buffer;
  static StreamBuffer output_buffer;
  const ResultCode code = run_smfexpand(3, argv, input_buffer, output_buffer);
  std::fflush(nullptr);
  const std::string wrong =
      check_copy(reinterpret_cast<const std::uint8_t *>(f.bytes.data()),
                 f.bytes.size(), code, read_file(dest).value_or(""));
  if (!wrong.empty() || code != f.code) {
    fail(f.name + ": " + wrong + " (code " + std::to_string(code) + ")");
  }
}

}  // namespace

int main() {
  check_layouts();
  TempDir capture_dir;
  const std::vector<Case> cases = platform_cases();
  for (const Case &c : cases) {
    run_case(c, capture_dir.file("stdout.txt"));
  }
  const std::vector<Fixture> fixtures =
      whole_file_fixtures(SMFEXPAND_EXAMPLES, 12);
  for (const Fixture &f : fixtures) {
    run_fixture(f);
  }
  std::fprintf(stderr,
               "%zu cases and %zu fixtures in WebAssembly: %d failed, %d "
               "left out\n",
               cases.size(), fixtures.size(), failures, left_out);
  return failures == 0 && cases.size() > 40 && fixtures.size() > 40 &&
                 left_out < 3
             ? 0
             : 1;
}
