/*
 * Compares hand-built records, so no file or handle is needed: a base record is set against one
 * that differs only in metadata and three that differ in one identity field each.
 */
#include "cli/file_identity_win32.h"

#include <gtest/gtest.h>

namespace {

BY_HANDLE_FILE_INFORMATION info(DWORD serial, DWORD high, DWORD low) {
  // The empty braces zero every field not set below, so two results differ in nothing but the
  // three arguments.
  BY_HANDLE_FILE_INFORMATION record{};
  record.dwVolumeSerialNumber = serial;
  record.nFileIndexHigh = high;
  record.nFileIndexLow = low;
  return record;
}

// Each field alone must tell two files apart; the other fields of the
// record (times, sizes, link count) must not.
TEST(SameFileInformation, EveryPartOfTheIdentityCounts) {
  const BY_HANDLE_FILE_INFORMATION file = info(0x1234ABCD, 7, 42);
  BY_HANDLE_FILE_INFORMATION same = file;
  same.nFileSizeLow = 999;
  same.nNumberOfLinks = 3;
  same.ftLastWriteTime.dwLowDateTime = 1;
  const struct {
    const char *name;
    BY_HANDLE_FILE_INFORMATION other;
    bool same;
  } cases[] = {
      {"same file, other metadata", same, true},
      {"other volume, same index", info(0x1234ABCE, 7, 42), false},
      {"index differing only in its high half", info(0x1234ABCD, 8, 42), false},
      {"index differing only in its low half", info(0x1234ABCD, 7, 43), false},
  };
  for (const auto &c : cases) {
    // Both argument orders are tried because the answer must not depend on which file comes first.
    EXPECT_EQ(same_file_information(file, c.other), c.same) << c.name;
    EXPECT_EQ(same_file_information(c.other, file), c.same) << c.name;
  }
}

}  // namespace
