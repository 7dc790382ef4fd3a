// Runs `sh -c 'echo $$ >PIDFILE; exec sleep 60'` through run_tool and waits
// for it: the test of run_tool's death signal kills this program and
// requires that the child goes with it.
#include <cstdio>
#include <string>

#include "tests/run_tool.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fputs("usage: run_tool_helper PIDFILE\n", stderr);
    return 2;
  }
  const std::string pidfile = argv[1];
  const ToolRun run = run_tool(
      "/bin/sh", {"-c", "echo $$ >\"$0\"; exec sleep 60", pidfile}, "/");
  return run.status == 0 ? 0 : 1;
}
