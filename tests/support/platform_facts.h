#ifndef SMFEXPAND_TESTS_SUPPORT_PLATFORM_FACTS_H_
#define SMFEXPAND_TESTS_SUPPORT_PLATFORM_FACTS_H_

// What differs between platforms for a test that runs a program: whether
// it is POSIX (or Windows), how its standard output in text mode ends a
// line, the exit status its parent sees for a program that ends with
// `code` (the whole code on Windows, the low byte of it on POSIX), the
// status of a run killed at its processor-time limit, and whether the
// Windows program runs under Wine, which leaves some limits unenforced.
// Defined in run_tool_posix.cc and run_tool_win32.cc.
extern const bool kPosix;
extern const char kTextLineEnd[];
extern const int kOutOfProcessorTime;
int exit_status_for(int code);
bool under_wine();

#endif  // SMFEXPAND_TESTS_SUPPORT_PLATFORM_FACTS_H_
