// A program that will not end by itself, for the tests of run_tool's
// limits on every platform:
//   sleeper            prints "started", then sleeps for a minute
//   sleeper closed     the same, but closes its output before it sleeps
//   sleeper spin N     prints "started", then spins on N threads for a
//                      minute, using processor time N times as fast as a
//                      clock counts it
//   sleeper beat FILE  adds a byte to FILE every 20 ms for a minute, so
//                      that another process can see that it still runs
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr auto kLife = std::chrono::seconds(60);

void say_started() {
  std::puts("started");
  std::fflush(stdout);
}

void spin_until(std::chrono::steady_clock::time_point end) {
  std::atomic<unsigned> work{0};
  while (std::chrono::steady_clock::now() < end) {
    work.fetch_add(1, std::memory_order_relaxed);
  }
}

void beat(const char *path, std::chrono::steady_clock::time_point end) {
  while (std::chrono::steady_clock::now() < end) {
    if (std::FILE *f = std::fopen(path, "ab")) {
      std::fputc('.', f);
      std::fclose(f);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

int main(int argc, char **argv) {
  const auto end = std::chrono::steady_clock::now() + kLife;
  const char *mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "beat") == 0 && argc == 3) {
    beat(argv[2], end);
    return 0;
  }
  say_started();
  if (std::strcmp(mode, "spin") == 0 && argc == 3) {
    std::vector<std::thread> threads;
    for (int i = std::atoi(argv[2]); i > 0; --i) {
      threads.emplace_back(spin_until, end);
    }
    for (std::thread &thread : threads) {
      thread.join();
    }
    return 0;
  }
  if (std::strcmp(mode, "closed") == 0) {
    std::fclose(stdout);
    std::fclose(stderr);
  }
  std::this_thread::sleep_for(kLife);
  return 0;
}
