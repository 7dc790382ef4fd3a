// smfexpand-batch interrupted on Windows: Ctrl+Break sent to the process
// group it was started in, alone, so that nothing else on the console
// (CTest, this test) is interrupted.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/batch_harness.h"
#include "tests/support/end_to_end_cases.h"
#include "tests/support/scratch.h"

namespace {

// Starts the batch program on 2000 small files, interrupts it once its first output exists, and
// checks what it leaves behind. The child's process id ties the steps together, as it also names
// the group that receives Ctrl+Break. Exit status, report and output folder are read only after
// the process has ended, so they are final.
std::wstring wide(const std::string &text) {
  return std::filesystem::u8path(text).native();
}

// smfexpand-batch started in a process group of its own, in `cwd`.
PROCESS_INFORMATION start_in_own_group(const std::string &arguments,
                                       const std::string &cwd) {
  std::wstring line =
      L"\"" + wide(SMFEXPAND_BATCH_BINARY) + L"\" " + wide(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into its command line, hence the modifiable buffer; with no
  // application name given, the program is the first, quoted, word of it. A new group also starts
  // with Ctrl+C disabled, which leaves Ctrl+Break as the signal to send.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_PROCESS_GROUP, nullptr, wide(cwd).c_str(),
                      &startup, &started)) {
    started.hProcess = nullptr;
  }
  return started;
}

bool wait_for_output(const std::string &path) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
  while (!path_exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(Interrupt, CtrlBreakFinishesTheCopiesUnderWayAndCancelsTheRest) {
  if (GetConsoleWindow() == nullptr) {
    GTEST_SKIP() << "no console to send Ctrl+Break on: the tests run "
                    "without one, as Wine runs them, where "
                    "GenerateConsoleCtrlEvent fails (error 12) and "
                    "AllocConsole makes none; the POSIX suite interrupts a "
                    "run with SIGINT";
  }
  TempDir dir;
  constexpr int kFiles = 2000;
  for (int i = 0; i < kFiles; ++i) {
    // Counting from 10000 keeps every name at five digits, so 10000.mid comes first both as text
    // and as a number.
    put_file(dir.path, "lib/" + std::to_string(10000 + i) + ".mid", kExample);
  }
  const PROCESS_INFORMATION batch =
      start_in_own_group("--jobs 1 --report r.csv lib dest", dir.path);
  ASSERT_NE(batch.hProcess, nullptr) << GetLastError();
  const bool started = wait_for_output(dir.file("dest/lib/10000.mid"));
  // Nothing is sent if the first output never appeared. The outcome is kept in a flag, not
  // asserted here, so that the child is ended and its handles closed before the test can return.
  const bool sent =
      started && GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, batch.dwProcessId);
  const bool ended = WaitForSingleObject(batch.hProcess,
                                         kChildSeconds * 1000) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(batch.hProcess, 1);
  }
  DWORD status = 0;
  GetExitCodeProcess(batch.hProcess, &status);
  CloseHandle(batch.hProcess);
  CloseHandle(batch.hThread);
  // The three flags print as digits: 110 means started and sent, but not ended in time.
  ASSERT_TRUE(started && sent && ended) << started << sent << ended;
  EXPECT_EQ(status, 130u);
  const Report report = read_report(dir.file("r.csv"));
  // Cancelled files keep their rows, so the report still lists all 2000.
  EXPECT_EQ(report.order.size(), static_cast<std::size_t>(kFiles));
  std::size_t cancelled = 0;
  for (const auto &[name, row] : report.rows) {
    // A row allows two outcomes: cancelled with no output at all, or expanded with the complete
    // bytes.
    const auto output = read_file(dir.file("dest/" + name));
    if (row[kResult] == "cancelled") {
      ++cancelled;
      EXPECT_FALSE(output.has_value()) << name;
    } else {
      EXPECT_EQ(row[kResult], "expanded") << name;
      EXPECT_EQ(output, kExampleExpanded) << name;
    }
  }
  // With no file cancelled, the run would have finished before the interrupt and shown nothing
  // about it.
  EXPECT_GT(cancelled, 0u);
  EXPECT_EQ(temporaries_under(dir.path), std::vector<std::string>{});
}

}  // namespace
