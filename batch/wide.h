#ifndef SMFEXPAND_BATCH_WIDE_H_
#define SMFEXPAND_BATCH_WIDE_H_

// Windows' names are UTF-16; the batch program's are UTF-8 (wide_win32.cc).
#include <windows.h>

#include <string>

#include "batch/text.h"

std::wstring wide(const Text &text);
Text narrow(const wchar_t *text);
// A path as the file system's wide calls take it: whole, with the prefix
// (backslash, backslash, question mark, backslash) that lifts their limit
// of 260 characters.
std::wstring whole_path(const Text &path);
// What Windows says an error code means, in one line.
Text message_of(DWORD error);

#endif  // SMFEXPAND_BATCH_WIDE_H_
