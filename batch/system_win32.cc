#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "batch/system.h"

namespace {

std::atomic<bool> interrupt_seen{false};

// Runs on a thread of its own: it only notes the event, and says it is
// handled, so that the process is not ended.
BOOL WINAPI note_interrupt(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ||
      event == CTRL_CLOSE_EVENT) {
    interrupt_seen = true;
    return TRUE;
  }
  return FALSE;
}

std::wstring wide(const std::string &text) {
  const int size = MultiByteToWideChar(
      CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      out.data(), size);
  return out;
}

std::string message_of(DWORD error) {
  char *text = nullptr;
  const DWORD size = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char *>(&text), 0, nullptr);
  std::string message =
      size != 0 ? std::string(text, size) : "error " + std::to_string(error);
  LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' ||
          message.back() == '.' || message.back() == ' ')) {
    message.pop_back();
  }
  return message;
}

}  // namespace

bool is_path_separator(char c) {
  return c == '/' || c == '\\';
}

bool publish_file(const std::string &temporary, const std::string &final_path,
                  bool replace, bool &exists, std::string &error) {
  exists = false;
  if (MoveFileExW(wide(temporary).c_str(), wide(final_path).c_str(),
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
  return interrupt_seen;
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
  return std::max(1U, std::thread::hardware_concurrency());
}

unsigned long process_id() {
  return GetCurrentProcessId();
}
