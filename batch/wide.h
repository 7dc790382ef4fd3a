#ifndef SMFEXPAND_BATCH_WIDE_H_
#define SMFEXPAND_BATCH_WIDE_H_

// Windows' names are UTF-16; the batch program's are UTF-8 (wide_win32.cc).
#include <windows.h>

#include <string>

#include "batch/text.h"

std::wstring wide(const Text &text);
Text narrow(const wchar_t *text);
// What Windows says an error code means, in one line.
Text message_of(DWORD error);

#endif  // SMFEXPAND_BATCH_WIDE_H_
