// Loaded into a program with LD_PRELOAD, appends the program's own peak
// resident memory (KiB) to the file SMFEXPAND_BENCH_PEAK_FILE names as it
// exits: the figure of that process alone, where GNU time's is the
// largest of it and the children it waited for. Children that end with
// _exit, as smfexpand-batch's forked workers do, write nothing.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((destructor)) void append_peak_memory() {
  const char *path = std::getenv("SMFEXPAND_BENCH_PEAK_FILE");
  rusage usage{};
  if (path == nullptr || getrusage(RUSAGE_SELF, &usage) != 0) {
    return;
  }
  std::FILE *out = std::fopen(path, "a");
  if (out != nullptr) {
    std::fprintf(out, "%ld\n", usage.ru_maxrss);
    std::fclose(out);
  }
}

}  // namespace
