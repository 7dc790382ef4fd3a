#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "batch/system.h"
#include "batch/wide.h"

namespace {

volatile LONG interrupt_seen = 0;

// Runs on a thread of its own: it only notes the event, and says it is
// handled, so that the process is not ended.
BOOL WINAPI note_interrupt(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ||
      event == CTRL_CLOSE_EVENT) {
    InterlockedExchange(&interrupt_seen, 1);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

bool publish_file(const Text &temporary, const Text &final_path, bool replace,
                  bool &exists, Text &error) {
  exists = false;
  if (MoveFileExW(whole_path(temporary).c_str(), whole_path(final_path).c_str(),
                  replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0) {
    return true;
  }
  const DWORD failure = GetLastError();
  if (!replace &&
      (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS)) {
    exists = true;
    return false;
  }
  error = message_of(failure);
  return false;
}

void catch_interrupts() {
  SetConsoleCtrlHandler(note_interrupt, TRUE);
}

bool interrupted() {
  return InterlockedCompareExchange(&interrupt_seen, 0, 0) != 0;
}

// Workers have no console of their own to be interrupted from (they are
// started without one); this keeps one that has from ending at Ctrl+C.
void ignore_interrupts() {
  SetConsoleCtrlHandler(nullptr, TRUE);
}

// A character device is not always a console (NUL is one too): the
// console alone has a console mode.
bool error_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void keep_from_workers(std::FILE *stream) {
  SetHandleInformation(
      reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))),
      HANDLE_FLAG_INHERIT, 0);
}

void use_binary_standard_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

std::uint64_t stream_position(std::FILE *stream) {
  const long long position = _ftelli64(stream);
  return position < 0 ? 0 : static_cast<std::uint64_t>(position);
}

unsigned processor_count() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  unsigned count = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0) {
    for (; process != 0; process &= process - 1) {
      ++count;
    }
  }
  return count > 0 ? count : 1;
}

unsigned long process_id() {
  return GetCurrentProcessId();
}

double seconds_now() {
  LARGE_INTEGER now{};
  LARGE_INTEGER frequency{};
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}
