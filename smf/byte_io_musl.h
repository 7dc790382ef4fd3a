#ifndef SMFEXPAND_SMF_BYTE_IO_MUSL_H_
#define SMFEXPAND_SMF_BYTE_IO_MUSL_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

#if defined(__GLIBC__)
#error "SMFEXPAND_LIBC_MUSL, but the C library's headers are glibc's"
#endif

// The byte calls of the builds on musl: the web page's (emscripten's C library)
// and the static Linux programs'. musl's getc_unlocked and putc_unlocked are
// functions, not macros as in glibc, and one call per byte each way would be
// most of the copy's cost. These are musl's own inline forms of the two (its
// internal stdio_impl.h), which touch only the stream's buffer pointers and
// call the library when the buffer is empty, full, or the byte ends a line of a
// line-buffered stream; with them, the byte a running status pushes back goes
// into the buffer it came from. The copier is also handed the streams' buffers
// themselves, so that an event's data bytes, and whole channel events, go from
// one into the other at once.
//
// The leading fields of musl's struct _IO_FILE, as laid out in its
// stdio_impl.h. Every stream the copier gets is made by the library's
// fopen, and every musl stream, whatever made it, has this layout. It is
// private to the library, so it is checked before it is used: a library
// laid out otherwise gets its own calls, which cost speed, never bytes.
//
// Reading a FILE* as a MuslStream* holds only because the C library is
// compiled apart and is opaque to this code: the compiler never sees the
// library's own accesses to its struct, so it cannot reason from the two
// types being unrelated. Linking a C library compiled into the program's
// link-time optimisation (emscripten's LTO build of its libc, say) would
// break that, and with it these calls.
//
// The functions take the layout as a parameter, `Layout`, so that a test
// can hand the check layouts that are wrong and see it refuse them; the
// copier itself only ever uses MuslStream.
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

template <typename Layout>
inline int read_buffered_byte(std::FILE *in) {
  Layout *const stream = reinterpret_cast<Layout *>(in);
  if (stream->rpos != stream->rend) {
    return *stream->rpos++;
  }
  return getc_unlocked(in);
}

template <typename Layout>
inline int write_buffered_byte(int byte, std::FILE *out) {
  Layout *const stream = reinterpret_cast<Layout *>(out);
  const unsigned char value = static_cast<unsigned char>(byte);
  if (value != stream->lbf && stream->wpos != stream->wend) {
    *stream->wpos++ = value;
    return value;
  }
  return putc_unlocked(byte, out);
}

// musl's ungetc, for a byte just read: the byte goes back into the buffer
// it came from. A stream with no byte of its buffer behind its read
// position (none read since the buffer was filled, none read at all, or
// not reading) gets the library's call, which has room of its own before
// the buffer.
constexpr unsigned kMuslEofFlag = 16;  // F_EOF

template <typename Layout>
inline int unread_buffered_byte(int byte, std::FILE *in) {
  Layout *const stream = reinterpret_cast<Layout *>(in);
  if (byte != EOF && stream->rpos != nullptr && stream->rpos > stream->buf) {
    *--stream->rpos = static_cast<unsigned char>(byte);
    stream->flags &= ~kMuslEofFlag;
    return static_cast<unsigned char>(byte);
  }
  return std::ungetc(byte, in);
}

// Whether the library's streams move as `Layout` says, found on a stream
// of its own whose buffer is known: a byte written and one read by the
// library must leave the fields where musl leaves them, and a byte each
// way through them must come out right. Every field is first found inside
// the known buffer, so a wrong layout is never written through.
template <typename Layout>
bool stream_layout_holds() {
  unsigned char file[64] = {};
  unsigned char buffer[64];
  const auto at = [](const void *p) {
    return reinterpret_cast<std::uintptr_t>(p);
  };
  const auto inside = [&](const void *p) {
    return at(p) >= at(buffer) && at(p) <= at(buffer + sizeof buffer);
  };
  std::FILE *const f = fmemopen(file, sizeof file, "w+");
  if (f == nullptr) {
    return false;
  }
  const Layout *const s = reinterpret_cast<const Layout *>(f);
  bool holds = std::setvbuf(f, reinterpret_cast<char *>(buffer), _IOFBF,
                            sizeof buffer) == 0 &&
               inside(s->buf) && s->buf_size > 2 &&
               s->buf_size <= sizeof buffer && inside(s->buf + s->buf_size) &&
               s->lbf == EOF;
  holds = holds && putc_unlocked('M', f) == 'M' && s->wbase == s->buf &&
          s->wpos == s->buf + 1 && s->wend == s->buf + s->buf_size;
  holds = holds && write_buffered_byte<Layout>('T', f) == 'T' &&
          s->wpos == s->buf + 2 && std::fflush(f) == 0 && file[0] == 'M' &&
          file[1] == 'T';
  holds = holds && std::fseek(f, 0, SEEK_SET) == 0 && getc_unlocked(f) == 'M' &&
          inside(s->rpos) && inside(s->rend) && at(s->rpos) < at(s->rend) &&
          read_buffered_byte<Layout>(f) == 'T';
  const std::uintptr_t after_read = holds ? at(s->rpos) : 0;
  holds = holds && unread_buffered_byte<Layout>('t', f) == 't' &&
          at(s->rpos) + 1 == after_read && getc_unlocked(f) == 't';
  std::fclose(f);
  return holds;
}

// A build of the copier for its tests may take the library's calls alone,
// as where the layout does not hold (SMFEXPAND_LIBRARY_BYTE_CALLS=1), to
// copy every case through them.
#ifndef SMFEXPAND_LIBRARY_BYTE_CALLS
#define SMFEXPAND_LIBRARY_BYTE_CALLS 0
#endif

// Whether the library's own streams are laid out as MuslStream says, and the
// byte calls go through it. A static program, and the web page's module, hold
// their C library, so the build checks that library (cmake/platform.cmake runs
// stream_layout_holds on it) and each byte need not ask again, at a cost in
// every byte. Where the build could not run the check, it is run once as the
// tool starts, by a dynamic initialiser that runs before main: a constant from
// then on. Read before that (from another static initialiser), it is still
// zero, false: the library's own calls, the safe path.
#if defined(SMFEXPAND_MUSL_LAYOUT_CHECKED) && !SMFEXPAND_LIBRARY_BYTE_CALLS
inline constexpr bool kMuslLayoutHolds = true;
#else
inline const bool kMuslLayoutHolds =
    !SMFEXPAND_LIBRARY_BYTE_CALLS && stream_layout_holds<MuslStream>();
#endif

inline int read_byte(std::FILE *in) {
  return kMuslLayoutHolds ? read_buffered_byte<MuslStream>(in)
                          : getc_unlocked(in);
}

inline int write_byte(int byte, std::FILE *out) {
  return kMuslLayoutHolds ? write_buffered_byte<MuslStream>(byte, out)
                          : putc_unlocked(byte, out);
}

inline int unread_byte(int byte, std::FILE *in) {
  return kMuslLayoutHolds ? unread_buffered_byte<MuslStream>(byte, in)
                          : std::ungetc(byte, in);
}

// The streams' buffers themselves, for the bytes that go straight from one
// into the other: the bytes `in`'s buffer holds unread, `count` of them,
// and the room `out`'s has left, none for a line-buffered `out` (which
// must flush at a newline); none at all where the layout does not hold.
// Bytes taken from the one or put into the other are then passed over
// with take_input_bytes and put_output_bytes.
inline const unsigned char *buffered_input(std::FILE *in, std::size_t &count) {
  count = 0;
  if (!kMuslLayoutHolds) {
    return nullptr;
  }
  const MuslStream *const stream = reinterpret_cast<const MuslStream *>(in);
  count = static_cast<std::size_t>(stream->rend - stream->rpos);
  return stream->rpos;
}

inline unsigned char *buffered_output(std::FILE *out, std::size_t &room) {
  room = 0;
  if (!kMuslLayoutHolds) {
    return nullptr;
  }
  const MuslStream *const stream = reinterpret_cast<const MuslStream *>(out);
  if (stream->lbf == EOF) {
    room = static_cast<std::size_t>(stream->wend - stream->wpos);
  }
  return stream->wpos;
}

inline void take_input_bytes(std::FILE *in, std::size_t count) {
  if (kMuslLayoutHolds) {
    reinterpret_cast<MuslStream *>(in)->rpos += count;
  }
}

inline void put_output_bytes(std::FILE *out, std::size_t count) {
  if (kMuslLayoutHolds) {
    reinterpret_cast<MuslStream *>(out)->wpos += count;
  }
}

#endif  // SMFEXPAND_SMF_BYTE_IO_MUSL_H_
