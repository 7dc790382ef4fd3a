#include <windows.h>

#include <string>

#include "batch/protocol.h"
#include "batch/worker.h"
#include "batch/worker_process.h"

namespace {

HANDLE handle_of(std::intptr_t value) {
  return reinterpret_cast<HANDLE>(value);
}

std::intptr_t value_of(HANDLE handle) {
  return reinterpret_cast<std::intptr_t>(handle);
}

std::string message_of(DWORD error) {
  return "Windows error " + std::to_string(error);
}

std::wstring this_program() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, path.data(),
                                          static_cast<DWORD>(path.size()));
    if (size < path.size()) {
      path.resize(size);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

// Each pipe is made with neither end inheritable; the child's two ends are
// made so only for the one CreateProcess that hands them on, so that no
// worker holds another's pipe open. Workers are started one at a time.
bool start_worker(std::vector<WorkerProcess> &workers, std::string &error) {
  const std::wstring program = this_program();
  HANDLE jobs_read = nullptr;
  HANDLE jobs_write = nullptr;
  HANDLE replies_read = nullptr;
  HANDLE replies_write = nullptr;
  if (!CreatePipe(&jobs_read, &jobs_write, nullptr, 0)) {
    error = message_of(GetLastError());
    return false;
  }
  if (!CreatePipe(&replies_read, &replies_write, nullptr, 0)) {
    error = message_of(GetLastError());
    CloseHandle(jobs_read);
    CloseHandle(jobs_write);
    return false;
  }
  SetHandleInformation(jobs_read, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  SetHandleInformation(replies_write, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = jobs_read;
  startup.hStdOutput = replies_write;
  startup.hStdError = nullptr;
  std::wstring command =
      L"\"" + program + L"\" " +
      std::wstring(kWorkerArgument,
                   kWorkerArgument + sizeof kWorkerArgument - 1);
  PROCESS_INFORMATION started{};
  // No console: Ctrl+C at the user's console reaches the parent alone,
  // which lets the workers finish the copies they have.
  const BOOL made =
      CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started);
  const DWORD failure = GetLastError();
  CloseHandle(jobs_read);
  CloseHandle(replies_write);
  if (!made) {
    error = message_of(failure);
    CloseHandle(jobs_write);
    CloseHandle(replies_read);
    return false;
  }
  CloseHandle(started.hThread);
  WorkerProcess worker;
  worker.to_worker = value_of(jobs_write);
  worker.from_worker = value_of(replies_read);
  worker.process = value_of(started.hProcess);
  workers.push_back(std::move(worker));
  return true;
}

bool send_to_worker(WorkerProcess &worker, const std::string &bytes) {
  const char *at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(handle_of(worker.to_worker), at, static_cast<DWORD>(left),
                   &written, nullptr) ||
        written == 0) {
      return false;
    }
    at += written;
    left -= written;
  }
  return true;
}

std::size_t receive_from_worker(WorkerProcess &worker) {
  char buffer[4096];
  for (;;) {
    const std::size_t size = reply_size(worker.pending);
    if (size != 0) {
      return size;
    }
    DWORD got = 0;
    if (!ReadFile(handle_of(worker.from_worker), buffer, sizeof buffer, &got,
                  nullptr) ||
        got == 0) {
      return 0;
    }
    worker.pending.append(buffer, got);
  }
}

void finish_worker(WorkerProcess &worker) {
  if (worker.to_worker != -1) {
    CloseHandle(handle_of(worker.to_worker));
    worker.to_worker = -1;
  }
  if (worker.process != -1) {
    WaitForSingleObject(handle_of(worker.process), INFINITE);
    CloseHandle(handle_of(worker.process));
    worker.process = -1;
  }
  if (worker.from_worker != -1) {
    CloseHandle(handle_of(worker.from_worker));
    worker.from_worker = -1;
  }
}
