// Prints "started", then sleeps for a minute: a program that hangs, for
// the test of run_tool's time limit on every platform.
#include <chrono>
#include <cstdio>
#include <thread>

int main() {
  std::puts("started");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(60));
  return 0;
}
