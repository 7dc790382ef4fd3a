/*
 * Backs a real FILE* with a FakeFile in memory, through four callbacks that stdio calls with the
 * FakeFile as their cookie. Reads, writes and seeks share one position, and running counters
 * decide when a planned failure strikes. The stream holds only a pointer, so the FakeFile must
 * outlive it.
 */
#include "tests/support/fake_file.h"

#include <sys/types.h>

namespace {

ssize_t fake_read(void *cookie, char *buffer, std::size_t size) {
  auto &file = *static_cast<FakeFile *>(cookie);
  std::size_t n = 0;
  while (n < size && file.position < file.data.size()) {
    // Bytes before the planned one are still delivered: with fail_read_at 2, a first read of five
    // bytes returns 2 and the next returns -1.
    if (file.bytes_read == file.fail_read_at) {
      return n == 0 ? -1 : static_cast<ssize_t>(n);
    }
    buffer[n++] = file.data[file.position++];
    ++file.bytes_read;
  }
  return static_cast<ssize_t>(n);
}

ssize_t fake_write(void *cookie, const char *buffer, std::size_t size) {
  auto &file = *static_cast<FakeFile *>(cookie);
  std::size_t n = 0;
  while (n < size) {
    if (file.bytes_written == file.fail_write_at) {
      return n == 0 ? -1 : static_cast<ssize_t>(n);
    }
    if (file.position < file.data.size()) {
      file.data[file.position] = buffer[n];
    } else {
      file.data.push_back(buffer[n]);
    }
    ++file.position;
    ++file.bytes_written;
    ++n;
  }
  return static_cast<ssize_t>(n);
}

int fake_seek(void *cookie, off64_t *offset, int whence) {
  auto &file = *static_cast<FakeFile *>(cookie);
  // Counting comes before comparing, so the default 0 matches no call.
  if (++file.seek_calls == file.fail_seek_call) {
    return -1;
  }
  off64_t base = 0;
  if (whence == SEEK_CUR) {
    base = static_cast<off64_t>(file.position);
  } else if (whence == SEEK_END) {
    base = static_cast<off64_t>(file.data.size());
  }
  const off64_t target = base + *offset;
  if (target < 0) {
    return -1;
  }
  file.position = static_cast<std::size_t>(target);
  *offset = target;
  return 0;
}

int fake_close(void *cookie) {
  auto &file = *static_cast<FakeFile *>(cookie);
  // Set even when the close is to fail, so that run_on_fakes does not close the stream again.
  file.closed = true;
  return file.fail_close ? -1 : 0;
}

}  // namespace

std::FILE *open_fake(FakeFile &file, const char *mode, bool buffered) {
  const cookie_io_functions_t functions{fake_read, fake_write, fake_seek,
                                        fake_close};
  std::FILE *stream = fopencookie(&file, mode, functions);
  if (stream != nullptr && !buffered) {
    std::setvbuf(stream, nullptr, _IONBF, 0);
  }
  return stream;
}
