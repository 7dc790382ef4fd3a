/*
 * Converts between the program's UTF-8 and the UTF-16 of Windows calls, and builds full paths and
 * error lines from it. Both conversions ask for the size first, then fill a string of just that
 * size. Lengths are passed explicitly, so no ending NUL is counted.
 */
#include "batch/wide.h"

#include <cwchar>

std::wstring wide(const Text &text) {
  const int size = MultiByteToWideChar(
      CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      out.data(), size);
  return out;
}

// The text must end in a NUL, as its length is found by looking for it.
Text narrow(const wchar_t *text) {
  const int length = static_cast<int>(std::wcslen(text));
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0,
                                       nullptr, nullptr);
  Text out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr,
                      nullptr);
  return out;
}

std::wstring whole_path(const Text &path) {
  const std::wstring given = wide(path);
  // This size counts the ending NUL, the second call's result does not: for C:\a they are 5 and 4,
  // so the resize drops the spare character.
  const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (size == 0) {
    // On failure the path goes back as given, without the prefix.
    return given;
  }
  std::wstring whole(size, L'\0');
  whole.resize(GetFullPathNameW(given.c_str(), size, whole.data(), nullptr));
  // A network path (\\server\share) or one that has the prefix already.
  if (whole.compare(0, 2, L"\\\\") == 0) {
    return whole;
  }
  // Windows takes a prefixed path literally, so relative parts had to be resolved first.
  return L"\\\\?\\" + whole;
}

Text message_of(DWORD error) {
  char *text = nullptr;
  // Windows allocates the buffer and stores its address in text, hence the cast; it is copied
  // before LocalFree.
  const DWORD size = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char *>(&text), 0, nullptr);
  Text message = size != 0
                     ? Text(text, size)
                     : "error " + number_text(static_cast<unsigned>(error));
  LocalFree(text);
  // "Access is denied.\r\n" becomes "Access is denied", ready to stand inside a line.
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' ||
          message.back() == '.' || message.back() == ' ')) {
    message.pop_back();
  }
  return message;
}
