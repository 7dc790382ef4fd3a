#include "cli/front_end.h"

int main(int argc, char *argv[]) {
  return run_smfexpand(argc, argv);
}
