#ifndef SMFEXPAND_TESTS_SUPPORT_END_TO_END_CASES_H_
#define SMFEXPAND_TESTS_SUPPORT_END_TO_END_CASES_H_

// The cases of the end-to-end suite: what a run of `smfexpand ARGS` in a
// scratch folder holding SOURCE prints, returns and leaves in DEST. The
// other suites that check whole files (the readers, the web page) take
// their inputs from here too.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/bytes.h"
#include "tests/support/smf_bytes.h"

inline const std::string kSource = "in.mid";
inline const std::string kDest = "out.mid";

// A file whose second event relies on running status, and its expansion.
inline const std::string kExample =
    smf_header(1) + smf_track(hex("00 90 3C 40  60 3C 00  00 FF 2F 00"));
inline const std::string kExampleExpanded =
    smf_header(1) + smf_track(hex("00 90 3C 40  60 90 3C 00  00 FF 2F 00"));

// A track body of `count` notes, then an end of track; with running
// status, every note but the first leaves out its status byte.
std::string notes(int count, bool running_status);

struct Case {
  const char *name;
  std::vector<std::string> args;
  std::optional<std::string> source;  // written to in.mid first
  std::vector<std::string> lines;
  int code;
  // What the file `checked` holds afterwards; nullopt: it does not exist.
  std::optional<std::string> expected;
  std::string checked = kDest;
  std::optional<std::string> old_dest = std::nullopt;  // out.mid beforehand
  std::string source_name = kSource;
};

inline void PrintTo(const Case &c, std::ostream *os) {
  *os << c.name;
}

// What lay_out_case could make of the links to SOURCE.
struct CaseLinks {
  bool hard = false;      // hard.mid
  bool symbolic = false;  // link.mid (POSIX only)
};
// Lays out the scratch folder `dir` for the case: SOURCE under its name,
// with a hard link "hard.mid" and on POSIX a symbolic link "link.mid" to
// it, a folder "sub", and DEST's old bytes if the case has them.
CaseLinks lay_out_case(const Case &c, const std::string &dir);

// The cases that mean the same on every platform.
const std::vector<Case> &front_end_cases();
const std::vector<Case> &header_cases();
const std::vector<Case> &track_cases();
// The cases of the build's platform alone: POSIX's or Windows's.
const std::vector<Case> &platform_only_cases();
// Every case that applies to the platform of the build.
std::vector<Case> platform_cases();

#endif  // SMFEXPAND_TESTS_SUPPORT_END_TO_END_CASES_H_
