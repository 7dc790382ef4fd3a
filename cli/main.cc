#include <cstdlib>

#include "cli/front_end.h"

int main(int argc, char *argv[]) {
  StreamBuffer input_buffer;
  StreamBuffer output_buffer;
  // exit() rather than return: a stream still open at the end (the output,
  // when the input failed to close) is flushed by exit() while this frame,
  // and so its buffer, still exists.
  std::exit(run_smfexpand(argc, argv, input_buffer, output_buffer));
}
