// The copier as the web page runs it, in WebAssembly under Node.js (with
// the host's files), through the page's own entry, smfexpand_run: every
// end-to-end case must print the same lines, return the same code and
// leave the same DEST as the command line does (the few that give the
// command line another number of arguments, which the page never does, go
// through the command line's run);
// every whole-file fixture, and every input of the fuzzer's corpus, must
// give what the in-memory reference gives;
// and the C library's streams must be laid out as the byte calls assume
// (or those calls would be the library's, slower). It runs twice: on the
// copier as the page has it, and on the copier built with the library's
// byte calls alone (wasm_copier_library_calls), which must copy every case
// as well. Prints what differs;
// exits 1 if anything does.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/front_end.h"
#include "fuzz/kept_inputs.h"
#include "fuzz/reference.h"
#include "smf/byte_io.h"
#include "tests/support/bytes.h"
#include "tests/support/end_to_end_cases.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch.h"
#include "tests/support/stdout_capture.h"
#include "web/smfexpand_web.h"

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

// The library's streams are laid out as MuslStream says, and the copier
// takes the byte calls its build asks for: the buffered ones, or in the
// build for this test the library's own.
void check_layouts() {
  if (!stream_layout_holds<MuslStream>()) {
    fail("the C library's streams are not laid out as MuslStream says");
  }
  if (kMuslLayoutHolds == static_cast<bool>(SMFEXPAND_LIBRARY_BYTE_CALLS)) {
    fail("the copier does not take the byte calls its build asks for");
  }
  if (stream_layout_holds<Shifted<1>>() || stream_layout_holds<Shifted<2>>() ||
      stream_layout_holds<Shifted<5>>()) {
    fail("the layout check takes a wrong layout for the right one");
  }
}

// `smfexpand ARGS...` run in this process: SOURCE and DEST through the
// page's entry, as its worker calls it; any other count of arguments
// through the command line's run, whose usage the page never reaches.
int run_in_process(const std::vector<std::string> &args) {
  if (args.size() == 2) {
    return smfexpand_run(args[0].c_str(), args[1].c_str());
  }
  std::vector<std::string> words = {"smfexpand"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  static StreamBuffer input_buffer;
  static StreamBuffer output_buffer;
  const int code = run_smfexpand(static_cast<int>(words.size()), argv.data(),
                                 input_buffer, output_buffer);
  std::fflush(nullptr);
  return code;
}

// One case, in a scratch folder of its own, with what it prints caught:
// as end_to_end_test.cc runs the command line.
void run_case(const Case &c) {
  TempDir dir;
  const CaseLinks links = lay_out_case(c, dir.path);
  if (!links.hard && needs_hard_link(c)) {
    // This emscripten makes no hard links (EMLINK): the cases that need
    // one are left out, and said so.
    std::fprintf(stderr, "left out: %s: no hard link here\n", c.name);
    ++left_out;
    return;
  }
  std::error_code error;
  const fs::path here = fs::current_path();
  fs::current_path(fs::u8path(dir.path), error);
  if (error) {
    fail(std::string(c.name) + ": cannot enter its folder");
    return;
  }
  std::string printed;
  int code = 0;
  {
    StdoutCapture capture;
    code = run_in_process(c.args);
    printed = capture.text();
  }
  fs::current_path(here, error);

  const std::string name = c.name;
  if (lines_of(printed) != c.lines) {
    fail(name + ": standard output differs: " + printed);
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

// `smfexpand SOURCE DEST` on `bytes`, held against the reference: what is
// wrong ("" if nothing), and the code.
std::string run_input(const std::string &bytes, int &code) {
  TempDir dir;
  write_file(dir.file(kSource), bytes);
  code = run_in_process({dir.file(kSource), dir.file(kDest)});
  return check_copy(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                    bytes.size(), static_cast<ResultCode>(code),
                    read_file(dir.file(kDest)).value_or(""));
}

void run_fixture(const Fixture &f) {
  int code = 0;
  const std::string wrong = run_input(f.bytes, code);
  if (!wrong.empty() || code != f.code) {
    fail(f.name + ": " + wrong + " (code " + std::to_string(code) + ")");
  }
}

// An input of the fuzzer's corpus (fuzz/corpus): as the reference says.
void run_kept(const KeptInput &input) {
  int code = 0;
  const std::string wrong = run_input(input.bytes, code);
  if (!wrong.empty()) {
    fail("fuzz/corpus/" + input.name + ": " + wrong + " (code " +
         std::to_string(code) + ")");
  }
}

}  // namespace

int main() {
  check_layouts();
  const std::vector<Case> cases = platform_cases();
  for (const Case &c : cases) {
    run_case(c);
  }
  const std::vector<Fixture> fixtures =
      whole_file_fixtures(SMFEXPAND_EXAMPLES, 12);
  for (const Fixture &f : fixtures) {
    run_fixture(f);
  }
  const KeptInputs corpus =
      kept_inputs(std::string(SMFEXPAND_FUZZ_DIR) + "/corpus");
  for (const KeptInput &input : corpus.inputs) {
    run_kept(input);
  }
  for (const std::string &name : corpus.unreadable) {
    fail("fuzz/corpus/" + name + ": cannot be read");
  }
  std::fprintf(stderr,
               "%zu cases, %zu fixtures and %zu inputs of the fuzzer's corpus "
               "in WebAssembly, through the %s byte calls: %d failed, %d left "
               "out\n",
               cases.size(), fixtures.size(), corpus.inputs.size(),
               kMuslLayoutHolds ? "buffered" : "library's", failures, left_out);
  return failures == 0 && cases.size() > 40 && fixtures.size() > 40 &&
                 corpus.inputs.size() > 100 && left_out < 3
             ? 0
             : 1;
}
