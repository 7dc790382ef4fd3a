// Preloaded into smfexpand (LD_PRELOAD): closing a stream that is open for
// reading only, which is SOURCE, closes it but reports a failure, as a
// close that fails does.
#include <dlfcn.h>
#include <fcntl.h>

#include <cstdio>

extern "C" int fclose(std::FILE *stream) {
  using Close = int (*)(std::FILE *);
  static const auto real_fclose =
      reinterpret_cast<Close>(dlsym(RTLD_NEXT, "fclose"));
  const int flags = fcntl(fileno(stream), F_GETFL);
  const int closed = real_fclose(stream);
  if (flags != -1 && (flags & O_ACCMODE) == O_RDONLY) {
    return EOF;
  }
  return closed;
}
