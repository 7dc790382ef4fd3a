#ifndef SMFEXPAND_TESTS_SUPPORT_FIXTURES_H_
#define SMFEXPAND_TESTS_SUPPORT_FIXTURES_H_

#include <ostream>
#include <string>
#include <vector>

// A whole input file and the code `smfexpand SOURCE DEST` ends with for it.
struct Fixture {
  std::string name;  // letters and digits only
  std::string bytes;
  int code;
};

inline void PrintTo(const Fixture &f, std::ostream *os) {
  *os << f.name;
}

// The inputs of the suites that hold smfexpand against other readers of
// its files: the example in `examples_dir`, the SOURCE of every end-to-end
// case that runs as `smfexpand SOURCE DEST`, and `generated` files from the
// seeded generator. Each input comes once.
std::vector<Fixture> whole_file_fixtures(const std::string &examples_dir,
                                         int generated);

#endif  // SMFEXPAND_TESTS_SUPPORT_FIXTURES_H_
