// libFuzzer target: every input is copied and checked against the
// in-memory reference; a mismatch aborts with its description.
#include <cstdio>
#include <cstdlib>

#include "fuzz/reference.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // The copier's diagnostics are expected output, not findings.
  return std::freopen("/dev/null", "w", stdout) == nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  const std::string problem = copy_and_check(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "copier mismatch: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
