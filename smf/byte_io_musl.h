#ifndef SMFEXPAND_SMF_BYTE_IO_MUSL_H_
#define SMFEXPAND_SMF_BYTE_IO_MUSL_H_

#include <cstdio>

// The byte calls of the WebAssembly build. Its C library is musl, whose
// getc_unlocked and putc_unlocked are functions, not macros as in glibc:
// one call per byte each way cost more than half of the copy's time in the
// browser. These are musl's own inline forms of the two (its internal
// stdio_impl.h), which touch only the stream's buffer pointers and call
// the library when the buffer is empty, full, or the byte ends a line of a
// line-buffered stream.
//
// The leading fields of musl's struct _IO_FILE, as laid out in its
// stdio_impl.h. Every stream the copier gets is made by the library's
// fopen, and every musl stream, whatever made it, has this layout.
struct MuslStream {
  unsigned flags;
  unsigned char *rpos, *rend;
  void *close;
  unsigned char *wend, *wpos;
  unsigned char *mustbezero_1;
  unsigned char *wbase;
  void *read, *write, *seek;
  unsigned char *buf;
  std::size_t buf_size;
  std::FILE *prev, *next;
  int fd;
  int pipe_pid;
  long lockcount;
  int mode;
  volatile int lock;
  int lbf;
};

inline int read_byte(std::FILE *in) {
  MuslStream *const stream = reinterpret_cast<MuslStream *>(in);
  if (stream->rpos != stream->rend) {
    return *stream->rpos++;
  }
  return getc_unlocked(in);
}

inline int write_byte(int byte, std::FILE *out) {
  MuslStream *const stream = reinterpret_cast<MuslStream *>(out);
  const unsigned char value = static_cast<unsigned char>(byte);
  if (value != stream->lbf && stream->wpos != stream->wend) {
    *stream->wpos++ = value;
    return value;
  }
  return putc_unlocked(byte, out);
}

#endif  // SMFEXPAND_SMF_BYTE_IO_MUSL_H_
