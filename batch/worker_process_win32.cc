#include <windows.h>

#include <cstdlib>
#include <string>

#include "batch/system.h"
#include "batch/wide.h"
#include "batch/worker.h"
#include "batch/worker_process.h"

namespace {

// A worker's replies come over a named pipe read with overlapped reads,
// which one completion port tells of for every worker, as anonymous pipes
// cannot be waited on together.
struct Reading {
  OVERLAPPED overlapped;
  char buffer[4096];
};

HANDLE handle_of(std::intptr_t value) {
  return reinterpret_cast<HANDLE>(value);
}

std::intptr_t value_of(HANDLE handle) {
  return reinterpret_cast<std::intptr_t>(handle);
}

HANDLE completion_port() {
  static const HANDLE port =
      CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0);
  return port;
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

// Starts the next read; false once the pipe has ended.
bool read_on(WorkerProcess &worker) {
  auto *reading = static_cast<Reading *>(worker.reading);
  ZeroMemory(&reading->overlapped, sizeof reading->overlapped);
  if (ReadFile(handle_of(worker.from_worker), reading->buffer,
               sizeof reading->buffer, nullptr, &reading->overlapped) != 0) {
    return true;  // done at once: the port still tells of it
  }
  return GetLastError() == ERROR_IO_PENDING;
}

// The reply pipe: its server end, overlapped, for this process; its client
// end, inheritable, for the worker's standard output.
bool make_reply_pipe(std::size_t slot, HANDLE &server, HANDLE &client,
                     Text &error) {
  const Text name = "\\\\.\\pipe\\smfexpand-batch-" +
                    number_text(process_id()) + "-" +
                    number_text(static_cast<std::uint64_t>(slot));
  server = CreateNamedPipeW(wide(name).c_str(),
                            PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED |
                                FILE_FLAG_FIRST_PIPE_INSTANCE,
                            PIPE_TYPE_BYTE | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                            4096, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) {
    error = message_of(GetLastError());
    return false;
  }
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  client = CreateFileW(wide(name).c_str(), GENERIC_WRITE, 0, &inherited,
                       OPEN_EXISTING, 0, nullptr);
  if (client == INVALID_HANDLE_VALUE) {
    error = message_of(GetLastError());
    CloseHandle(server);
    return false;
  }
  return true;
}

}  // namespace

// The jobs go over an anonymous pipe whose worker end alone is inherited;
// each worker is started with only its own two ends, and without a
// console, so that Ctrl+C at the user's console reaches the parent alone,
// which lets the workers finish the copies they have.
bool start_worker(List<WorkerProcess> &workers, Text &error) {
  HANDLE replies_read = nullptr;
  HANDLE replies_write = nullptr;
  if (!make_reply_pipe(workers.size(), replies_read, replies_write, error)) {
    return false;
  }
  HANDLE jobs_read = nullptr;
  HANDLE jobs_write = nullptr;
  if (!CreatePipe(&jobs_read, &jobs_write, nullptr, 0)) {
    error = message_of(GetLastError());
    CloseHandle(replies_read);
    CloseHandle(replies_write);
    return false;
  }
  SetHandleInformation(jobs_read, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = jobs_read;
  startup.hStdOutput = replies_write;
  startup.hStdError = nullptr;
  const std::wstring program = this_program();
  std::wstring command = L"\"" + program + L"\" " + wide(Text(kWorkerArgument));
  PROCESS_INFORMATION started{};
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
  worker.reading = std::calloc(1, sizeof(Reading));
  if (worker.reading == nullptr) {
    std::abort();
  }
  CreateIoCompletionPort(replies_read, completion_port(),
                         static_cast<ULONG_PTR>(workers.size()), 0);
  worker.ended = !read_on(worker);
  workers.push_back(static_cast<WorkerProcess &&>(worker));
  return true;
}

bool send_to_worker(WorkerProcess &worker, const Text &bytes) {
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

void wait_for_output(List<WorkerProcess> &workers, int timeout_ms) {
  DWORD timeout = static_cast<DWORD>(timeout_ms);
  for (;;) {
    DWORD got = 0;
    ULONG_PTR slot = 0;
    OVERLAPPED *done = nullptr;
    const BOOL read = GetQueuedCompletionStatus(completion_port(), &got, &slot,
                                                &done, timeout);
    if (done == nullptr || slot >= workers.size()) {
      return;  // nothing more before the timeout
    }
    WorkerProcess &worker = workers[slot];
    auto *reading = static_cast<Reading *>(worker.reading);
    if (!read || got == 0) {
      worker.ended = true;
    } else {
      worker.pending.append(reading->buffer, got);
      worker.ended = !read_on(worker);
    }
    timeout = 0;  // take what else is there, then return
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
    // A read still under way is cancelled, and its end waited for, before
    // its buffer is freed.
    CancelIoEx(handle_of(worker.from_worker), nullptr);
    DWORD got = 0;
    GetOverlappedResult(handle_of(worker.from_worker),
                        &static_cast<Reading *>(worker.reading)->overlapped,
                        &got, TRUE);
    CloseHandle(handle_of(worker.from_worker));
    worker.from_worker = -1;
  }
  std::free(worker.reading);
  worker.reading = nullptr;
}
