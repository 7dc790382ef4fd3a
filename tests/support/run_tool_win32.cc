#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "tests/support/platform_facts.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch.h"

const bool kPosix = false;
const char kTextLineEnd[] = "\r\n";
// What a job's processes end with when they pass its processor-time limit.
const int kOutOfProcessorTime = ERROR_NOT_ENOUGH_QUOTA;

int exit_status_for(int code) {
  return code;
}

bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr &&
         GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

namespace {

std::wstring wide(const std::string &utf8) {
  if (utf8.empty()) {
    return {};
  }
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
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line.push_back(c);
  }
  line.append(2 * backslashes, L'\\');
  line.push_back(L'"');
}

HANDLE create_inheritable(const std::string &path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The first kCaptureLimit bytes of a capture file; `too_much` is set when it
// holds more.
std::string read_capture(const std::string &path, bool &too_much) {
  std::string text = read_file(path).value_or("");
  if (text.size() > kCaptureLimit) {
    too_much = true;
    text.resize(kCaptureLimit);
  }
  return text;
}

// The memory that the child and all it starts may commit together: far
// above what the tool needs (a few MiB), so that only a runaway meets it.
constexpr SIZE_T kJobMemoryBytes = SIZE_T{1} << 30;

// A job for the child, so that what holds for it holds for everything it
// starts: all of it is killed when the job's last handle closes (this
// process's: when the run ends, or the test dies), and it may use at most
// the run's processor time and kJobMemoryBytes. Null where no
// job can be made; the child is then bounded alone.
HANDLE job_for(const ToolLimits &limits) {
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) {
    return nullptr;
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                          JOB_OBJECT_LIMIT_JOB_TIME |
                                          JOB_OBJECT_LIMIT_JOB_MEMORY;
  // In units of 100 ns.
  info.BasicLimitInformation.PerJobUserTimeLimit.QuadPart =
      limits.processor_limit_100ns();
  info.JobMemoryLimit = kJobMemoryBytes;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info,
                               sizeof info)) {
    // Wine, say, may take the closing rule alone.
    info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info,
                            sizeof info);
  }
  return job;
}

void kill_all(const PROCESS_INFORMATION &process, HANDLE job) {
  if (job == nullptr || !TerminateJobObject(job, 1)) {
    TerminateProcess(process.hProcess, 1);
  }
}

int wait_for(const PROCESS_INFORMATION &process, HANDLE job, int seconds) {
  switch (WaitForSingleObject(process.hProcess,
                              static_cast<DWORD>(seconds) * 1000)) {
    case WAIT_OBJECT_0: {
      DWORD code = 0;
      if (!GetExitCodeProcess(process.hProcess, &code)) {
        return kNotStarted;
      }
      return static_cast<std::int32_t>(code);
    }
    case WAIT_TIMEOUT:
      kill_all(process, job);
      WaitForSingleObject(process.hProcess, INFINITE);
      return kTimedOut;
    default:  // the wait itself failed
      std::fprintf(stderr, "run_tool: waiting failed, error %lu\n",
                   GetLastError());
      kill_all(process, job);
      return kNotStarted;
  }
}

}  // namespace

ToolRun run_tool(const std::string &program,
                 const std::vector<std::string> &args, const std::string &cwd,
                 const ToolLimits &limits) {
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
  int status = kNotStarted;
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "run_tool: cannot create %s, error %lu\n",
                 capture.path.c_str(), GetLastError());
  } else {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // Started suspended, so that it starts nothing before it is in its job.
    const HANDLE job = job_for(limits);
    if (CreateProcessW(wide(program).c_str(), line.data(), nullptr, nullptr,
                       TRUE, CREATE_SUSPENDED, nullptr, wide(cwd).c_str(),
                       &startup, &process)) {
      if (job != nullptr && !AssignProcessToJobObject(job, process.hProcess)) {
        std::fprintf(stderr, "run_tool: no job for %s, error %lu\n",
                     program.c_str(), GetLastError());
      }
      ResumeThread(process.hThread);
      status = wait_for(process, job, limits.seconds);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
    if (job != nullptr) {
      CloseHandle(job);  // and whatever the child left running goes
    }
  }
  for (const HANDLE handle : {out, err}) {
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
    }
  }
  bool too_much = false;
  ToolRun run{status, read_capture(out_path, too_much),
              read_capture(err_path, too_much)};
  if (too_much) {
    run.status = kPrintedTooMuch;
  }
  report_if_stopped(program, limits, run);
  return run;
}
