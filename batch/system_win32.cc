#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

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

std::string utf8(const wchar_t *text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

// The folder's whole path, made by hand (the C runtime's fails past 260
// characters too), with the prefix that lifts the limit.
std::wstring prefixed(const std::string &folder) {
  std::error_code ec;
  const std::filesystem::path given = std::filesystem::u8path(folder);
  std::filesystem::path whole =
      given.is_absolute() ? given : std::filesystem::current_path(ec) / given;
  std::wstring text = whole.lexically_normal().make_preferred().native();
  if (ec || text.compare(0, 4, L"\\\\?\\") == 0 ||
      text.compare(0, 2, L"\\\\") == 0) {
    return given.native();
  }
  return L"\\\\?\\" + text;
}

std::filesystem::file_type type_of(const WIN32_FIND_DATAW &found) {
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return std::filesystem::file_type::symlink;
  }
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::filesystem::file_type::directory;
  }
  return std::filesystem::file_type::regular;
}

}  // namespace

bool list_entries(const std::string &folder,
                  std::vector<FolderEntry> &entries) {
  std::wstring pattern = prefixed(folder);
  if (!pattern.empty() && pattern.back() != L'\\') {
    pattern += L'\\';
  }
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                       FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    // A drive's root has no "." to find when it is empty.
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") {
      continue;
    }
    const auto type = type_of(found);
    const std::uint64_t size =
        type == std::filesystem::file_type::regular
            ? (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow
            : 0;
    entries.push_back({utf8(found.cFileName), type, size});
  } while (FindNextFileW(search, &found));
  const bool ended = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return ended;
}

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

// "N": the handle is not inherited.
std::FILE *open_unshared(const std::string &path) {
  return std::fopen(path.c_str(), "wbN");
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

void use_binary_standard_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

std::uint64_t stream_position(std::FILE *stream) {
  const long long position = _ftelli64(stream);
  return position < 0 ? 0 : static_cast<std::uint64_t>(position);
}

unsigned long process_id() {
  return GetCurrentProcessId();
}
