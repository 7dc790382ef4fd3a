// Run by the build (cmake/platform.cmake) on the musl that a static
// program links: it ends with 0 if that library's streams are laid out as
// smf/byte_io_musl.h reads them.
#include "smf/byte_io_musl.h"

int main() {
  return stream_layout_holds<MuslStream>() ? 0 : 1;
}
