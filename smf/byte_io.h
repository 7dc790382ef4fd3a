#ifndef SMFEXPAND_SMF_BYTE_IO_H_
#define SMFEXPAND_SMF_BYTE_IO_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The byte calls of every copy, in the spelling of each C runtime. The tool
// is single-threaded, so nothing needs the lock that fgetc and fputc take on
// every call. Pushing a byte back stays ungetc on glibc and Windows: msvcrt,
// the default runtime of mingw-w64, has no unlocked form of it. musl, which
// defines no macro of its own, is named by the build (SMFEXPAND_LIBC_MUSL).
#if defined(SMFEXPAND_LIBC_MUSL)
#include "smf/byte_io_musl.h"
#elif defined(_WIN32)
inline int read_byte(std::FILE *in) {
  return _getc_nolock(in);
}
inline int write_byte(int byte, std::FILE *out) {
  return _putc_nolock(byte, out);
}
#else
inline int read_byte(std::FILE *in) {
  return getc_unlocked(in);
}
inline int write_byte(int byte, std::FILE *out) {
  return putc_unlocked(byte, out);
}
#endif

#if !defined(SMFEXPAND_LIBC_MUSL)
inline int unread_byte(int byte, std::FILE *in) {
  return std::ungetc(byte, in);
}

// Bytes copied straight from one stream's buffer into the other's are for
// musl's streams alone, whose layout the build checks; here no buffer is
// handed over, and every byte takes the calls above.
inline const unsigned char *buffered_input(std::FILE *, std::size_t &count) {
  count = 0;
  return nullptr;
}

inline unsigned char *buffered_output(std::FILE *, std::size_t &room) {
  room = 0;
  return nullptr;
}

inline void take_input_bytes(std::FILE *, std::size_t) {}

inline void put_output_bytes(std::FILE *, std::size_t) {}
#endif

#endif  // SMFEXPAND_SMF_BYTE_IO_H_
