/*
 * Runs a program for the tests and returns its exit code with what it printed. The arguments are
 * joined into one quoted command line, and the child inherits two files in a TempDir as its
 * standard output and error. These are read back once the child has ended and the handles are
 * closed. Status 3000 stands when the process could not be created, 2000 when it was killed at the
 * time limit.
 */
#include <windows.h>

#include <cstdint>

#include "tests/support.h"

const char kTextLineEnd[] = "\r\n";

int exit_status_for(int code) {
  return code;
}

namespace {

std::wstring wide(const std::string &utf8) {
  // MultiByteToWideChar fails on a length of zero, so empty text is answered here.
  if (utf8.empty()) {
    return {};
  }
  // This first call only measures; the second one converts.
  const int size = MultiByteToWideChar(
      CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                      text.data(), size);
  return text;
}

// One argument as the C runtime's command-line parser reads it back:
// quoted, with each quote and the backslashes before it escaped.
void append_quoted(std::wstring &line, const std::wstring &arg) {
  line.push_back(L'"');
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: one backslash and a quote become 2 * 1 + 1 = 3
    // backslashes and the quote, while a\b keeps its single one.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line.push_back(c);
  }
  // The closing quote comes next, so an argument ending in one backslash must end in two here.
  line.append(2 * backslashes, L'\\');
  line.push_back(L'"');
}

HANDLE create_inheritable(const std::string &path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ToolRun run_tool(const std::string &program,
                 const std::vector<std::string> &args, const std::string &cwd,
                 int time_limit_seconds) {
  TempDir capture;
  const std::string out_path = capture.file("stdout");
  const std::string err_path = capture.file("stderr");
  std::wstring line;
  append_quoted(line, wide(program));
  for (const std::string &arg : args) {
    line.push_back(L' ');
    append_quoted(line, wide(arg));
  }

  const HANDLE out = create_inheritable(out_path);
  const HANDLE err = create_inheritable(err_path);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  int status = 3000;
  // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
  if (CreateProcessW(wide(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                     0, nullptr, wide(cwd).c_str(), &startup, &process)) {
    if (WaitForSingleObject(process.hProcess,
                            static_cast<DWORD>(time_limit_seconds * 1000)) !=
        WAIT_OBJECT_0) {
      TerminateProcess(process.hProcess, 1);
      // TerminateProcess returns before the process is gone.
      WaitForSingleObject(process.hProcess, INFINITE);
      status = 2000;
    } else {
      DWORD code = 0;
      GetExitCodeProcess(process.hProcess, &code);
      // Signed, so a program that returns -1 (0xFFFFFFFF) gives -1.
      status = static_cast<std::int32_t>(code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(out);
  CloseHandle(err);
  return {status, read_file(out_path).value_or(""),
          read_file(err_path).value_or("")};
}
