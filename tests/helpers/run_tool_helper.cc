// Runs PROGRAM with its arguments through run_tool and waits for it: the
// tests that a child dies with the process that ran it kill this program
// and require that its child goes with it.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/run_tool.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fputs("usage: run_tool_helper PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  const ToolRun run = run_tool(argv[1], args, ".");
  return run.status == 0 ? 0 : 1;
}
