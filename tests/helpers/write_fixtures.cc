// Writes the whole-file fixtures into a folder, one NAME.mid each: the
// fuzzer's seeds, and the inputs of the suites outside C++ (the web
// page's):  write_fixtures EXAMPLES_DIR OUT_DIR
#include <cstdio>

#include "tests/support/fixtures.h"
#include "tests/support/scratch.h"

int main(int argc, char *argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_fixtures EXAMPLES_DIR OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[2];
  for (const Fixture &f : whole_file_fixtures(argv[1], 12)) {
    write_file(out + "/" + f.name + ".mid", f.bytes);
  }
  return 0;
}
