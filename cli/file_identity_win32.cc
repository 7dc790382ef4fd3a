#include "cli/file_identity_win32.h"

#include "cli/file_identity.h"

namespace {

// The C runtime's stat reports inode 0 for every file, so it cannot tell
// two files apart; the volume serial number and file index can. The handle
// asks for no access and shares everything, so it neither disturbs nor is
// refused by another open of the file; backup semantics let it open a folder.
bool identify(const char *path, BY_HANDLE_FILE_INFORMATION &info) {
  const HANDLE file = CreateFileA(
      path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  return known;
}

}  // namespace

bool same_file_information(const BY_HANDLE_FILE_INFORMATION &a,
                           const BY_HANDLE_FILE_INFORMATION &b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool same_existing_file(const char *a, const char *b) {
  BY_HANDLE_FILE_INFORMATION a_info{};
  BY_HANDLE_FILE_INFORMATION b_info{};
  return identify(a, a_info) && identify(b, b_info) &&
         same_file_information(a_info, b_info);
}
