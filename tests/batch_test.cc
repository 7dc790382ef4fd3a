// Runs the built smfexpand-batch on folder trees in scratch folders and
// holds every copy to what smfexpand makes of the same file: standard
// output line by line, the exit status, the report and every output byte
// by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "tests/batch_harness.h"
#include "tests/support/bytes.h"
#include "tests/support/end_to_end_cases.h"
#include "tests/support/fixtures.h"
#include "tests/support/platform_facts.h"
#include "tests/support/scratch.h"
#include "tests/support/smf_bytes.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGenerated = 12;
// These are the results expect_row_as_oracle accepts when smfexpand itself failed on the same
// bytes. A row saying "kept" or "skipped" for such a file fails the test, because neither word is
// in the set.
const std::set<std::string> kFailures = {"refused", "could not be read",
                                         "could not be written"};

// The bytes stay in memory beside the path, so the same content can be put in the tree, handed to
// run_cli and measured for the report's size cells without reading the scratch folder back.
struct Input {
  std::string path;  // under lib/
  std::string bytes;
};

// Every whole-file fixture and every end-to-end case's SOURCE, each once,
// spread over a few folders under names of every taken extension.
std::vector<Input> library_inputs() {
  std::vector<Input> inputs;
  std::set<std::string> seen;
  // Inputs are told apart by content, not by name: a second entry with the same bytes is dropped
  // before it takes a number, so n counts just the inputs kept so far.
  const auto add = [&](const std::string &name, const std::string &bytes) {
    if (!seen.insert(bytes).second) {
      return;
    }
    static const char *const extensions[] = {".mid", ".MID", ".midi", ".kar",
                                             ".Smf"};
    // The number picks folder and extension together. For n = 4, 4 % 3 = 1 gives "set1/" and 4 % 5
    // = 4 gives ".Smf"; n = 0 lands directly in lib/ with ".mid". As 3 and 5 share no factor, the
    // pairings repeat after 15 inputs, so the extensions get spread over the folders.
    const std::size_t n = inputs.size();
    const std::string folder =
        n % 3 == 0 ? "" : "set" + std::to_string(n % 3) + "/";
    inputs.push_back({folder + name + extensions[n % 5], bytes});
  };
  for (const Fixture &f : whole_file_fixtures(SMFEXPAND_EXAMPLES, kGenerated)) {
    add(f.name, f.bytes);
  }
  for (const Case &c : platform_cases()) {
    // A case may come without a SOURCE, and then there is nothing to put in the library.
    if (c.source) {
      add(c.name, *c.source);
    }
  }
  return inputs;
}

// What the report and standard error must say of one file the CLI copies
// as `oracle` does.
void expect_row_as_oracle(const std::vector<std::string> &row,
                          const Oracle &oracle, const Input &input,
                          bool written) {
  EXPECT_EQ(row[kBytesBefore], std::to_string(input.bytes.size()));
  if (oracle.status == 0) {
    EXPECT_EQ(row[kResult], "expanded");
    EXPECT_EQ(row[kCode], "0");
    EXPECT_EQ(row[kBytesAfter], std::to_string(oracle.dest->size()));
    // The two status cells must explain the whole change in size: 100 bytes with 5 added and 2
    // left out have to give a copy of 103. The arithmetic is signed because a copy can be shorter
    // than its source, and the unsigned sizes would wrap around there.
    const long added = std::stol(row[kStatusBytesAdded]);
    const long left_out = std::stol(row[kBytesLeftOut]);
    EXPECT_EQ(added - left_out, static_cast<long>(oracle.dest->size()) -
                                    static_cast<long>(input.bytes.size()));
    // A --check row still carries the size the copy would have, but its output cell is empty since
    // no file was made.
    EXPECT_EQ(row[kOutput], written ? "dest/lib/" + input.path : "");
  } else {
    // The exit status of smfexpand does not tell which of the three failures it was, so the word
    // is checked for membership only. The code, which can be negative such as -5, goes through
    // exit_status_for before it is compared with that status.
    EXPECT_EQ(kFailures.count(row[kResult]), 1u) << row[kResult];
    EXPECT_EQ(exit_status_for(std::stoi(row[kCode])), oracle.status);
    EXPECT_EQ(row[kBytesAfter], "");
    EXPECT_EQ(row[kOutput], "");
  }
  // The lines are compared on success as well as on failure, so a line smfexpand prints about a
  // file it does expand must also be in the report.
  EXPECT_EQ(lines_of(row[kLines]), oracle.lines);
}

// Looks up what standard error said of one file. The key is rebuilt from the report's own result
// and code, so a match also proves that the report and standard error agree with each other.
void expect_told_as_oracle(
    const std::map<std::string, std::vector<std::string>> &told,
    const std::vector<std::string> &row, const Oracle &oracle,
    const Input &input) {
  const std::string first =
      "lib/" + input.path + ": " + row[kResult] + " (code " + row[kCode] + ")";
  const auto it = told.find(first);
  // An expanded file must not be mentioned at all. The return also keeps the lookup result, which
  // is then the end iterator, from being dereferenced below.
  if (oracle.status == 0) {
    EXPECT_EQ(it, told.end()) << first;
    return;
  }
  // This has to be an ASSERT, as the next line reads through the iterator. It leaves this helper
  // alone; the caller's loop goes on to the next file.
  ASSERT_NE(it, told.end()) << first;
  EXPECT_EQ(it->second, oracle.lines);
}

TEST(Library, EveryFileAsSmfexpandCopiesItAndCheckSaysTheSame) {
  const std::vector<Input> inputs = library_inputs();
  TempDir dir;
  std::size_t largest = 0;
  // The size of the largest input is gathered while the tree is written, because the limits below
  // are derived from it.
  for (const Input &input : inputs) {
    put_file(dir.path, "lib/" + input.path, input.bytes);
    largest = std::max(largest, input.bytes.size());
  }
  const std::vector<std::string> before = walk_order(dir.path);
  // The bound grows with the inputs: a largest file of 10000 bytes gives 2 * 10000 + 65536 =
  // 85536. The same limits go to both batch runs and to run_cli, so the copies and what they are
  // compared with are made under equal conditions.
  const ToolLimits limits{kChildSeconds,
                          static_cast<unsigned long>(2 * largest + 65536)};

  const ToolRun check =
      run_batch({"--check", "--report", "check.csv", "lib"}, dir.path, limits);
  // This must come before the real run, which adds dest and r.csv to the same folder. The one
  // entry more than before is check.csv.
  EXPECT_EQ(walk_order(dir.path).size(), before.size() + 1)
      << "--check wrote more than its report";
  const ToolRun run = run_batch(
      {"--report", "r.csv", "--jobs", "3", "lib", "dest"}, dir.path, limits);

  const Report report = read_report(dir.file("r.csv"));
  const Report checked = read_report(dir.file("check.csv"));
  const auto told = problems_told(run.err);
  const auto told_by_check = problems_told(check.err);
  std::vector<std::string> order;
  std::set<std::string> outputs;
  Counts counts;
  for (const Input &input : inputs) {
    SCOPED_TRACE(input.path);
    const std::string name = "lib/" + input.path;
    const Oracle oracle = run_cli(input.bytes, limits);
    const auto row = report.rows.find(name);
    const auto check_row = checked.rows.find(name);
    // Both lookups are asserted because the rows are dereferenced right after; a missing row ends
    // the test here.
    ASSERT_NE(row, report.rows.end());
    ASSERT_NE(check_row, checked.rows.end());
    expect_row_as_oracle(row->second, oracle, input, true);
    expect_row_as_oracle(check_row->second, oracle, input, false);
    expect_told_as_oracle(told, row->second, oracle, input);
    expect_told_as_oracle(told_by_check, check_row->second, oracle, input);
    const auto copy = read_file(dir.file("dest/" + name));
    // A failed file must have no output at all, so presence is compared first and the bytes just
    // where both sides have a copy. Hex keeps a mismatch in binary data readable in the test log.
    EXPECT_EQ(copy.has_value(), oracle.dest.has_value());
    if (copy && oracle.dest) {
      EXPECT_EQ(to_hex(*copy), to_hex(*oracle.dest));
      outputs.insert(name);
    }
    // The comparisons add 0 or 1. The number expanded comes from smfexpand's own status, while the
    // kinds of failure come from the report, which is where they are told apart.
    counts.expanded += oracle.status == 0;
    counts.refused += row->second[kResult] == "refused";
    counts.unreadable += row->second[kResult] == "could not be read";
    counts.unwritable += row->second[kResult] == "could not be written";
  }
  // The expected order is the walk of lib with everything that has no row filtered out. A file
  // missing from the report would drop out of both lists alike, so the comparison of sizes below
  // is needed as well.
  for (const std::string &path : walk_order(dir.file("lib"))) {
    if (report.rows.count("lib/" + path) != 0) {
      order.push_back("lib/" + path);
    }
  }
  EXPECT_EQ(report.order, order) << "rows not in walk order";
  EXPECT_EQ(report.order.size(), inputs.size());
  EXPECT_EQ(checked.order, order);
  const std::vector<std::string> written = files_under(dir.file("dest"));
  // Comparing whole sets catches a file in dest that nobody expected, which the per-file checks
  // above would not see.
  EXPECT_EQ(std::set<std::string>(written.begin(), written.end()), outputs);
  // Each file that was not expanded has one entry on standard error, so the number of entries is
  // the inputs less the expanded ones. This catches entries for names that are not inputs.
  EXPECT_EQ(told.size(), inputs.size() - counts.expanded) << run.err;
  EXPECT_EQ(told_by_check.size(), told.size()) << check.err;
  // The fixtures have to supply both outcomes; without a refused or an expanded file, part of the
  // comparisons above would pass without testing anything.
  EXPECT_GT(counts.expanded, 0);
  EXPECT_GT(counts.refused, 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(check.status, 1);
  expect_summary(run, counts);
  expect_summary(check, counts, true);
  EXPECT_EQ(temporaries_under(dir.path), std::vector<std::string>{});
}

// Names a music collection may hold, each with the name the report gives
// it: bidirectional controls are written out; joiners, which scripts need,
// are kept.
struct Name {
  std::string name;
  std::string reported;
  // The default lets most entries below be written with two strings. It is false for a name such
  // as "trailing space.mid ", whose extension ends in a space and so is not a taken one.
  bool midi_name = true;  // taken in a folder; else only given by name
};

std::vector<Name> hostile_names() {
  // The long name comes to 236 + 4 = 240 bytes, under the 255 that common Linux file systems allow
  // for one name. The u8 literals initialise std::string, which works up to C++17; in C++20 they
  // are arrays of char8_t and would not convert.
  std::vector<Name> names = {
      {"it's a 'quote'.mid", "it's a 'quote'.mid"},
      {" leading space.mid", " leading space.mid"},
      {"-starts with a dash.mid", "-starts with a dash.mid"},
      {"=SUM(A1).mid", "=SUM(A1).mid"},
      {"+1 @home, and a comma.mid", "+1 @home, and a comma.mid"},
      {std::string(236, 'n') + ".mid", std::string(236, 'n') + ".mid"},
      {u8"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645.mid",
       u8"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645.mid"},
      {u8"\u0939\u093f\u0928\u094d\u0926\u0940 \u0917\u0940\u0924.mid",
       u8"\u0939\u093f\u0928\u094d\u0926\u0940 \u0917\u0940\u0924.mid"},
      {u8"\u0d2e\u0d32\u0d2f\u0d3e\u0d33\u0d02.mid",
       u8"\u0d2e\u0d32\u0d2f\u0d3e\u0d33\u0d02.mid"},
      {u8"\U0001F468\u200D\U0001F469\u200D\U0001F467 family.mid",
       u8"\U0001F468\u200D\U0001F469\u200D\U0001F467 family.mid"},
      {u8"\u6625\u306e\u6d77 \ubd04.mid", u8"\u6625\u306e\u6d77 \ubd04.mid"},
      {u8"abc\u202Edim.mid", u8"abc<U+202E>dim.mid"},
  };
  // Windows cannot hold these names as they are: it forbids the quote, the colon and control
  // characters, reads a backslash as a separator, reserves CON and nul for devices and strips a
  // trailing space.
  if (kPosix) {
    names.insert(names.end(),
                 {{"say \"hi\": a colon.mid", "say \"hi\": a colon.mid"},
                  {"trailing space.mid ", "trailing space.mid ", false},
                  {"CON.mid", "CON.mid"},
                  {"nul.mid", "nul.mid"},
                  {"line\nbreak.mid", "line\nbreak.mid"},
                  {"tab\there.mid", "tab\there.mid"},
                  {"back\\slash.mid", "back\\slash.mid"}});
  }
  return names;
}

// A cell of the report, as the report writes a formula-like text.
std::string cell(const std::string &text) {
  // The first character alone decides. "=1+1.mid" becomes "'=1+1.mid", while "songs/=SUM(A1).mid"
  // stays as it is because it starts with an s. The test for empty text comes first, so an empty
  // cell gets no quote.
  const bool formula = !text.empty() && std::string("=+-@\t\r").find(text[0]) !=
                                            std::string::npos;
  return formula ? "'" + text : text;
}

TEST(Names, EveryNameCopiedAsItIsAndReportedAsTheReportWritesIt) {
  TempDir dir;
  const std::vector<Name> names = hostile_names();
  for (const Name &n : names) {
    put_file(dir.path, "songs/" + n.name, kExample);
  }
  // Given on the command line too, where names are taken as they are.
  std::vector<std::string> args = {"--report", "r.csv", "songs", "--"};
  for (const Name &n : names) {
    // Each loose file is a SOURCE of its own and lands directly in dest, whereas those in songs
    // land in dest/songs. That is why the same names can be used twice in one run without two
    // outputs meeting.
    put_file(dir.path, "loose/" + n.name, kExample);
    args.push_back("loose/" + n.name);
  }
  args.push_back("dest");
  const ToolRun run = run_batch(args, dir.path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const auto skipped = std::count_if(names.begin(), names.end(),
                                     [](auto &n) { return !n.midi_name; });
  // Every name is there twice, and one that is not a MIDI name is skipped in the folder but copied
  // when given by name. With the 19 names used on POSIX, one of them such a name, that makes 2 *
  // 19 - 1 = 37 expanded and 1 skipped. The last number in the list is the skipped files.
  expect_summary(run, {static_cast<int>(2 * names.size() - skipped), 0, 0, 0, 0,
                       0, static_cast<int>(skipped)});
  const Report report = read_report(dir.file("r.csv"));
  std::set<std::string> expected_files;
  for (const Name &n : names) {
    SCOPED_TRACE(n.reported);
    // The empty folder stands for the loose files, whose copies have no folder below dest.
    for (const std::string folder : {"songs/", ""}) {
      const bool taken = n.midi_name || folder.empty();
      // A name that is not taken must have no output, which shows as an empty optional rather than
      // as different bytes.
      EXPECT_EQ(
          read_file(dir.file("dest/" + folder + n.name)),
          taken ? std::optional<std::string>(kExampleExpanded) : std::nullopt);
      if (taken) {
        expected_files.insert(folder + n.name);
      }
    }
    const auto row = report.rows.find("songs/" + n.reported);
    ASSERT_NE(row, report.rows.end());
    EXPECT_EQ(row->second[kResult], n.midi_name ? "expanded" : "skipped");
    EXPECT_EQ(row->second[kOutput],
              n.midi_name ? "dest/songs/" + n.reported : "");
    const auto loose = report.rows.find(cell("loose/" + n.reported));
    ASSERT_NE(loose, report.rows.end());
    EXPECT_EQ(loose->second[kOutput], "dest/" + n.reported);
  }
  const std::vector<std::string> written = files_under(dir.file("dest"));
  EXPECT_EQ(std::set<std::string>(written.begin(), written.end()),
            expected_files);
}

// A name the report would take for a formula is written with a quote
// first; the file itself keeps its name.
TEST(Names, FormulaLikeCellsStartWithAQuote) {
  TempDir dir;
  const std::vector<std::string> names = {"=1+1.mid", "+cmd.mid", "-2.mid",
                                          "@sum.mid"};
  std::vector<std::string> args = {"--report", "r.csv", "--"};
  for (const std::string &name : names) {
    // The file with the leading minus holds junk, so that one formula-like name also goes through
    // the refusal path and is printed on standard error. The "--" in the arguments is what lets
    // "-2.mid" be taken as a file and not as an option.
    write_file(dir.file(name), name == "-2.mid" ? "junk" : kExample);
    args.push_back(name);
  }
  args.push_back("dest");
  const ToolRun run = run_batch(args, dir.path);
  EXPECT_EQ(run.status, 1);
  const Report report = read_report(dir.file("r.csv"));
  EXPECT_EQ(report.order, (std::vector<std::string>{"'=1+1.mid", "'+cmd.mid",
                                                    "'-2.mid", "'@sum.mid"}));
  EXPECT_EQ(report.rows.at("'-2.mid")[kCode], "-5");
  for (const std::string &name : names) {
    EXPECT_EQ(read_file(dir.file("dest/" + name)).has_value(), name != "-2.mid")
        << name;
  }
  // Standard error is compared whole: the name appears there without the quote that the report
  // puts before it.
  EXPECT_EQ(run.err, "-2.mid: refused (code -5)" + std::string(kTextLineEnd) +
                         "  error: unsupported file" + kTextLineEnd +
                         "  error: failed to output header" + kTextLineEnd);
}

// A refused file's name on standard error cannot pass for another, nor
// end the line it is on.
TEST(Names, TerminalLinesShowControlsByNumber) {
  TempDir dir;
  // U+202E turns the direction of the text after it, so a name could be displayed as a different
  // one. The line break is tried on POSIX alone, as Windows does not allow it in a name. On the
  // terminal it becomes <U+000A>, though the report keeps such a break inside its cell.
  const std::string name = kPosix ? u8"a\u202Eb\nc.mid" : u8"a\u202Ebc.mid";
  const std::string shown =
      kPosix ? "a<U+202E>b<U+000A>c.mid" : "a<U+202E>bc.mid";
  write_file(dir.file(name), "junk");
  const ToolRun run = run_batch({name, "dest"}, dir.path);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(lines_of(run.err, kTextLineEnd),
            (std::vector<std::string>{shown + ": refused (code -5)",
                                      "  error: unsupported file",
                                      "  error: failed to output header"}));
}

// One set of sources that must be refused. The errors leave out the "smfexpand-batch: error: "
// that the test puts before each of them.
struct TwinCase {
  const char *name;
  std::vector<std::string> files;    // made, holding the example
  std::vector<std::string> folders;  // made, empty
  std::vector<std::string> args;     // before "dest"
  std::vector<std::string> errors;
};

// GoogleTest finds this overload through the type of the parameter and prints the case's name with
// a failure, instead of the raw bytes of the struct.
void PrintTo(const TwinCase &c, std::ostream *os) {
  *os << c.name;
}

class Twins : public testing::TestWithParam<TwinCase> {};

TEST_P(Twins, RefusedBeforeAnythingIsWritten) {
  const TwinCase &c = GetParam();
  TempDir dir;
  for (const std::string &file : c.files) {
    put_file(dir.path, file, kExample);
  }
  for (const std::string &folder : c.folders) {
    fs::create_directories(fs::u8path(dir.file(folder)));
  }
  std::vector<std::string> args = c.args;
  // Neither r.csv nor the folder out exists beforehand. If the program opened its report or made a
  // parent of DEST_DIR before finding the clash, the walk at the end would show it.
  args.insert(args.end(), {"--report", "r.csv", "out/dest"});
  const std::vector<std::string> before = walk_order(dir.path);
  const ToolRun run = run_batch(args, dir.path);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  std::vector<std::string> errors;
  for (const std::string &error : c.errors) {
    errors.push_back("smfexpand-batch: error: " + error);
  }
  EXPECT_EQ(lines_of(run.err, kTextLineEnd), errors);
  EXPECT_EQ(walk_order(dir.path), before) << "something was left";
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, Twins,
    testing::Values(
        TwinCase{"TwoFoldersOfOneName",
                 {"a/lib/x.mid", "a/lib/y.mid", "b/lib/x.mid"},
                 {},
                 {"a/lib", "b/lib"},
                 {"two files would be written to one output, lib/x.mid: "
                  "a/lib/x.mid and b/lib/x.mid"}},
        TwinCase{"OneFileTwice",
                 {"x.mid"},
                 {},
                 {"x.mid", "./x.mid"},
                 {"two files would be written to one output, x.mid: x.mid "
                  "and ./x.mid"}},
        TwinCase{"AFileAndAFolderOfOneName",
                 {"a/lib/x.mid", "b/lib"},
                 {},
                 {"a/lib", "b/lib"},
                 {"a file and a folder would have one output name, lib: "
                  "a/lib and b/lib"}},
        TwinCase{"MissingSource",
                 {"x.mid"},
                 {"lib"},
                 {"lib", "x.mid", "not here"},
                 {"cannot find not here"}}),
    [](const testing::TestParamInfo<TwinCase> &info) {
      // GoogleTest accepts letters, digits and underscores in the name of a parameterised test, so
      // the case names must keep to those and be distinct.
      return std::string(info.param.name);
    });

// Whether the file system of `dir` takes a name in another case for the
// same file, found as the program finds it.
bool folds_case(const std::string &dir) {
  // The probe is created under one spelling and looked up under the other. It is removed before
  // returning, so that it does not end up among the files of the calling test.
  write_file(dir + "/probe-a", "");
  const bool folds = path_exists(dir + "/probe-A");
  fs::remove(fs::u8path(dir + "/probe-a"));
  return folds;
}

// Names that differ only in case are two files on Linux's file systems
// and one under Wine, which folds case as Windows does.
TEST(CaseTwins, RefusedWhereTheFileSystemFoldsCase) {
  TempDir dir;
  const bool folds = folds_case(dir.path);
  EXPECT_EQ(folds, !kPosix) << "the scratch folder's file system";
  // The second pair is Greek with the case of each letter switched, so a comparison that folds
  // ASCII letters alone would miss it.
  const std::vector<std::string> names = {"Song.mid",
                                          u8"\u0391\u03b4\u03b9.mid"};
  const std::vector<std::string> twins = {"song.MID",
                                          u8"\u03b1\u0394\u0399.mid"};
  // Where one name stands for both, the second comes from another folder
  // of the same name.
  const std::string other = folds ? "other/lib/" : "lib/";
  for (std::size_t i = 0; i < names.size(); ++i) {
    put_file(dir.path, "lib/" + names[i], kExample);
    put_file(dir.path, other + twins[i], kExample);
  }
  const std::vector<std::string> args =
      folds ? std::vector<std::string>{"lib", "other/lib", "dest"}
            : std::vector<std::string>{"lib", "dest"};
  const ToolRun run = run_batch(args, dir.path);
  if (folds) {
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    std::vector<std::string> errors;
    for (std::size_t i = 0; i < names.size(); ++i) {
      errors.push_back(
          "smfexpand-batch: error: two files would be written to one "
          "output, lib/" +
          twins[i] + ": lib/" + names[i] + " and other/lib/" + twins[i]);
    }
    // Both lists are sorted because the test does not fix the order in which the two clashes are
    // told.
    std::vector<std::string> told = lines_of(run.err, kTextLineEnd);
    std::sort(told.begin(), told.end());
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(told, errors);
    EXPECT_FALSE(path_exists(dir.file("dest")));
    return;
  }
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(read_file(dir.file("dest/lib/" + names[i])), kExampleExpanded);
    EXPECT_EQ(read_file(dir.file("dest/lib/" + twins[i])), kExampleExpanded);
  }
}

// An output already there is kept as it is unless --overwrite is given.
TEST(Existing, KeptThenReplacedWithOverwrite) {
  TempDir dir;
  put_file(dir.path, "lib/a.mid", kExample);
  put_file(dir.path, "lib/b.mid", kExample);
  put_file(dir.path, "dest/lib/a.mid", "old bytes");
  const ToolRun kept =
      run_batch({"--report", "r.csv", "lib", "dest"}, dir.path);
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(kept.err, "");
  // The fifth number counts the files kept. Keeping one is not a failure: the status stays 0 and
  // standard error is empty.
  expect_summary(kept, {1, 0, 0, 0, 1});
  EXPECT_EQ(read_file(dir.file("dest/lib/a.mid")), "old bytes");
  EXPECT_EQ(read_file(dir.file("dest/lib/b.mid")), kExampleExpanded);
  const Report report = read_report(dir.file("r.csv"));
  EXPECT_EQ(report.rows.at("lib/a.mid")[kResult], "kept");
  EXPECT_EQ(report.rows.at("lib/a.mid")[kOutput], "dest/lib/a.mid");
  EXPECT_EQ(report.rows.at("lib/b.mid")[kResult], "expanded");

  const ToolRun again = run_batch({"lib", "dest"}, dir.path);
  EXPECT_EQ(again.status, 0);
  // Now b.mid is kept too, since the first run wrote its output; hence 2 kept and none expanded.
  expect_summary(again, {0, 0, 0, 0, 2});
  EXPECT_EQ(read_file(dir.file("dest/lib/a.mid")), "old bytes");

  const ToolRun replaced = run_batch({"--overwrite", "lib", "dest"}, dir.path);
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(replaced.err, "");
  // Both files count as expanded, also b.mid, whose output already held the right bytes.
  expect_summary(replaced, {2});
  EXPECT_EQ(read_file(dir.file("dest/lib/a.mid")), kExampleExpanded);
  EXPECT_EQ(read_file(dir.file("dest/lib/b.mid")), kExampleExpanded);
  EXPECT_EQ(temporaries_under(dir.path), std::vector<std::string>{});
}

// DEST_DIR inside the folder copied: made by the first run, left out of
// the walk by the next, and never copied into itself.
TEST(Destination, InsideSourceIsLeftOut) {
  TempDir dir;
  put_file(dir.path, "lib/a.mid", kExample);
  put_file(dir.path, "lib/sub/b.mid", kExample);
  const ToolRun first =
      run_batch({"--report", "r1.csv", "lib", "lib/out"}, dir.path);
  EXPECT_EQ(first.status, 0) << first.err;
  const std::vector<std::string> copied = {"lib/a.mid", "lib/sub/b.mid"};
  // The paths are relative to lib/out, so the first copy is really at lib/out/lib/a.mid. Had the
  // second run walked into the output folder, it would have gone on to make
  // lib/out/lib/out/lib/a.mid, and this list would have grown.
  EXPECT_EQ(files_under(dir.file("lib/out")), copied);
  const ToolRun second =
      run_batch({"--report", "r2.csv", "lib", "lib/out"}, dir.path);
  EXPECT_EQ(second.status, 0) << second.err;
  // The two files are kept, and the output folder counts as one skipped entry however many files
  // it holds.
  expect_summary(second, {0, 0, 0, 0, 2, 0, 1});
  EXPECT_EQ(files_under(dir.file("lib/out")), copied);
  const Report report = read_report(dir.file("r2.csv"));
  EXPECT_EQ(report.order, (std::vector<std::string>{"lib/a.mid", "lib/out",
                                                    "lib/sub/b.mid"}));
  EXPECT_EQ(report.rows.at("lib/out")[kResult], "skipped");
  EXPECT_EQ(report.rows.at("lib/out")[kReason],
            "the output folder itself, left out");
  // Given as its own SOURCE, it is left out whole.
  const ToolRun itself = run_batch({"lib/out", "lib/out"}, dir.path);
  EXPECT_EQ(itself.status, 0) << itself.err;
  expect_summary(itself, {0, 0, 0, 0, 0, 0, 1});
  EXPECT_EQ(files_under(dir.file("lib/out")), copied);
}

// Bytes the CSV reader must take apart: quotes, commas and line breaks in
// a cell, and a cell beginning with a formula's character.
TEST(Report, CellsQuotedAsRfc4180Says) {
  // The byte order mark is a literal of its own because a hex escape takes in all hex digits that
  // follow: joined to the text, \xBF and the a would be read as one number. In the second record
  // the comma at the end makes a third, empty cell, and the quote before =x remains part of the
  // text.
  const Csv csv = read_csv(
      "\xEF\xBB\xBF"
      "a,\"b,\"\"c\"\"\",\"d\ne\"\r\n'=x,,\r\n");
  EXPECT_EQ(csv.error, "");
  EXPECT_EQ(csv.records, (std::vector<std::vector<std::string>>{
                             {"a", "b,\"c\"", "d\ne"}, {"'=x", "", ""}}));
  // In order: no byte order mark, a record ended by a bare line feed, a last record without its
  // line end, a quote inside an unquoted cell, and a quoted cell that is never closed.
  for (const char *broken : {"a,b\r\n",
                             "\xEF\xBB\xBF"
                             "a\nb\r\n",
                             "\xEF\xBB\xBF"
                             "a,b",
                             "\xEF\xBB\xBF"
                             "a\"b\r\n",
                             "\xEF\xBB\xBF"
                             "\"a\r\n"}) {
    EXPECT_NE(read_csv(broken).error, "") << broken;
  }
}

TEST(Report, NothingButTheReportOnARefusedFile) {
  TempDir dir;
  // The content stops after the four bytes that open a MIDI file, where the length of the header
  // should follow. The other two files are skipped, notes.txt for its extension and ._bad.mid in
  // spite of its own, so the status of 1 is due to this file.
  put_file(dir.path, "lib/bad.mid", "MThd");
  put_file(dir.path, "lib/notes.txt", "text");
  put_file(dir.path, "lib/._bad.mid", "companion");
  const ToolRun run = run_batch({"--report=r.csv", "lib", "dest"}, dir.path);
  EXPECT_EQ(run.status, 1);
  const Report report = read_report(dir.file("r.csv"));
  EXPECT_EQ(report.order,
            (std::vector<std::string>{"lib/._bad.mid", "lib/bad.mid",
                                      "lib/notes.txt"}));
  const Oracle oracle = run_cli("MThd");
  const auto &row = report.rows.at("lib/bad.mid");
  EXPECT_EQ(row[kResult], "refused");
  EXPECT_EQ(exit_status_for(std::stoi(row[kCode])), oracle.status);
  EXPECT_EQ(lines_of(row[kLines]), oracle.lines);
  EXPECT_EQ(row[kReason], "a byte cannot be read: end of input or read error");
  EXPECT_EQ(report.rows.at("lib/notes.txt")[kResult], "skipped");
  EXPECT_EQ(report.rows.at("lib/._bad.mid")[kResult], "skipped");
  EXPECT_EQ(files_under(dir.file("dest")), std::vector<std::string>{});
  expect_summary(run, {0, 1, 0, 0, 0, 0, 2});
}

struct UsageCase {
  const char *name;
  std::vector<std::string> args;
  std::string error;
};

void PrintTo(const UsageCase &c, std::ostream *os) {
  *os << c.name;
}

class Usage : public testing::TestWithParam<UsageCase> {};

// The usage lines, as --help prints them first.
std::vector<std::string> usage_lines() {
  TempDir dir;
  const ToolRun help = run_batch({"--help"}, dir.path);
  std::vector<std::string> lines = lines_of(help.out, kTextLineEnd);
  // The usage part ends at the first blank line of the help. If there is none, find returns the
  // end and all lines are kept. Taking the text from the program means that a new option needs no
  // change here.
  const auto blank = std::find(lines.begin(), lines.end(), "");
  lines.erase(blank, lines.end());
  return lines;
}

TEST_P(Usage, UsageOnStandardErrorAndStatusTwo) {
  const UsageCase &c = GetParam();
  TempDir dir;
  // The file exists so that the error comes from the arguments and not from a missing SOURCE. It
  // must also be the one thing in the folder afterwards.
  write_file(dir.file("a.mid"), kExample);
  const ToolRun run = run_batch(c.args, dir.path);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  std::vector<std::string> expected = {"smfexpand-batch: " + c.error};
  for (const std::string &line : usage_lines()) {
    expected.push_back(line);
  }
  expected.push_back("Try 'smfexpand-batch --help' for more.");
  EXPECT_EQ(lines_of(run.err, kTextLineEnd), expected);
  EXPECT_EQ(walk_order(dir.path), std::vector<std::string>{"a.mid"});
}

// Options may stand after the names, as JobsMissing shows, where --jobs is last and has no value.
// A single name is taken as the SOURCE, so NoDestDir reports a missing DEST_DIR; with --check no
// DEST_DIR is needed, and the error is then about the SOURCE.
INSTANTIATE_TEST_SUITE_P(
    Errors, Usage,
    testing::Values(
        UsageCase{"NoArguments", {}, "no SOURCE and no DEST_DIR given"},
        UsageCase{"NoDestDir", {"a.mid"}, "no DEST_DIR given after the SOURCE"},
        UsageCase{"UnknownOption",
                  {"--bogus", "a.mid", "d"},
                  "unknown option --bogus"},
        UsageCase{"JobsZero",
                  {"--jobs", "0", "a.mid", "d"},
                  "--jobs needs a number from 1 to 256"},
        UsageCase{"JobsMissing",
                  {"a.mid", "d", "--jobs"},
                  "--jobs needs a number from 1 to 256"},
        UsageCase{"ReportEmpty",
                  {"--report=", "a.mid", "d"},
                  "--report needs a file name"},
        UsageCase{"CheckWithOverwrite",
                  {"--check", "--overwrite", "a.mid"},
                  "--check writes nothing, so --overwrite has nothing to "
                  "replace"},
        UsageCase{"CheckWithoutSource", {"--check"}, "no SOURCE given"},
        UsageCase{"EmptyDestDir", {"a.mid", ""}, "an empty DEST_DIR name"}),
    [](const testing::TestParamInfo<UsageCase> &info) {
      return std::string(info.param.name);
    });

TEST(HelpAndVersion, OnStandardOutput) {
  TempDir dir;
  const ToolRun version = run_batch({"--version"}, dir.path);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(
      lines_of(version.out, kTextLineEnd),
      std::vector<std::string>{"smfexpand-batch version " SMFEXPAND_VERSION});
  // Neither a.mid nor d exists in the scratch folder, so a status of 0 shows that --help is acted
  // on before the other arguments are looked at.
  const ToolRun help = run_batch({"a.mid", "--help", "d"}, dir.path);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  const std::vector<std::string> lines = lines_of(help.out, kTextLineEnd);
  ASSERT_GT(lines.size(), 4u);
  // "usage: smfexpand-batch " is 7 + 15 + 1 = 23 characters long.
  EXPECT_EQ(lines[0].substr(0, 23), "usage: smfexpand-batch ");
  EXPECT_NE(help.out.find("--overwrite"), std::string::npos);
  EXPECT_EQ(walk_order(dir.path), std::vector<std::string>{});
}

// Deep folders pass Windows' old limit of 260 characters to a path, in the
// source and in DEST_DIR alike.
TEST(LongPaths, FoldersPastTwoHundredSixtyCharacters) {
  TempDir dir;
  std::string folder = "lib";
  for (const char *name : {"Folk and Traditional Music of Europe and Beyond",
                           "Collected Ballads Reels Jigs and Hornpipes 1970",
                           "Arranged for General MIDI Players and Keyboards",
                           u8"Transcrits \u00e0 la main \u2014 \u6c11\u8b21",
                           "Second Edition with Corrections and New Tunes"}) {
    folder += "/";
    folder += name;
  }
  const std::string file = folder + "/The Long Road Home (slow air).mid";
  put_file(dir.path, file, kExample);
  // Makes sure the path is long enough for the test to mean something. size() counts UTF-8 bytes
  // and the limit counts characters, but the one folder name outside ASCII adds just 7 bytes over
  // its characters, so 300 leaves room above 260.
  ASSERT_GT(dir.file("dest/" + file).size(), 300u);
  const ToolRun run = run_batch({"--report", "r.csv", "lib", "dest"}, dir.path);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(dir.file("dest/" + file)), kExampleExpanded);
  EXPECT_EQ(read_report(dir.file("r.csv")).rows.at(file)[kOutput],
            "dest/" + file);
}

// A disk that fills part-way through one copy, as the write_limit suite
// makes one (a limit on the size of a file, SIGXFSZ ignored): that file
// leaves nothing at its output, and the others are whole.
TEST(WriteLimit, TheFileThatFailsLeavesNothingAndTheOthersAreWhole) {
  const char *limit_text = std::getenv("SMFEXPAND_WRITE_LIMIT");
  if (limit_text == nullptr) {
    GTEST_SKIP() << "run by the batch_write_limit test, which sets the limit";
  }
  const unsigned long limit = std::strtoul(limit_text, nullptr, 10);
  const std::string big = smf_header(1) + smf_track(notes(150000, true));
  // The source has to fit under the limit while its expanded copy must not. This line checks the
  // first half; the ASSERT on the oracle's status checks the second, without which the run would
  // meet no failed write.
  ASSERT_LT(big.size(), limit);
  TempDir dir;
  put_file(dir.path, "lib/a.mid", kExample);
  // The name sorts between a.mid and c.mid, so the failure has a file on either side of it in the
  // walk.
  put_file(dir.path, "lib/big.mid", big);
  put_file(dir.path, "lib/c.mid", kExample);
  const ToolLimits limits{kChildSeconds, limit};
  const Oracle oracle = run_cli(big, limits);
  ASSERT_NE(oracle.status, 0) << "the limit stops no write";
  const ToolRun run = run_batch(
      {"--jobs", "2", "--report", "r.csv", "lib", "dest"}, dir.path, limits);
  EXPECT_EQ(run.status, 1);
  expect_summary(run, {2, 0, 0, 1});
  const auto told = problems_told(run.err);
  ASSERT_EQ(told.size(), 1u) << run.err;
  // The 36 characters stop right after the bracket and the c of "code", which leaves the number
  // open. It is checked below through exit_status_for instead.
  EXPECT_EQ(told.begin()->first.substr(0, 36),
            "lib/big.mid: could not be written (c");
  EXPECT_EQ(told.begin()->second, oracle.lines);
  const Report report = read_report(dir.file("r.csv"));
  const auto &row = report.rows.at("lib/big.mid");
  EXPECT_EQ(row[kResult], "could not be written");
  EXPECT_EQ(exit_status_for(std::stoi(row[kCode])), oracle.status);
  EXPECT_EQ(lines_of(row[kLines]), oracle.lines);
  // An exact list, so a partly written big.mid at its output would fail here; one left under a
  // temporary name is caught by the last check.
  EXPECT_EQ(files_under(dir.file("dest")),
            (std::vector<std::string>{"lib/a.mid", "lib/c.mid"}));
  EXPECT_EQ(read_file(dir.file("dest/lib/a.mid")), kExampleExpanded);
  EXPECT_EQ(read_file(dir.file("dest/lib/c.mid")), kExampleExpanded);
  EXPECT_EQ(temporaries_under(dir.path), std::vector<std::string>{});
}

}  // namespace
