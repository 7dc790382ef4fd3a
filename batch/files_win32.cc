/*
 * Implements the file functions with the Win32 wide-character calls, converting paths on the way
 * in and names on the way out. Attributes tell files from folders, but a link is recognised only
 * with its reparse tag, which the find calls supply; so list_folder and own_type_of use those. The
 * functions that split paths also stop at a drive's colon.
 */
#include <windows.h>

#include <cwchar>

#include "batch/files.h"
#include "batch/wide.h"

namespace {

// The tag has meaning only when the attribute is set. Reparse points with other tags are treated
// as the plain file or folder their attributes show.
bool is_link(DWORD attributes, DWORD reparse_tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (reparse_tag == IO_REPARSE_TAG_SYMLINK ||
          reparse_tag == IO_REPARSE_TAG_MOUNT_POINT);
}

EntryType type_of_attributes(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryType::kFolder
                                                      : EntryType::kFile;
}

// `high` is widened before the shift, as a 32-bit value cannot be shifted by 32: high 1 and low 5
// give 4294967301.
std::uint64_t size_of(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

}  // namespace

bool list_folder(const Text &path, List<FolderEntry> &entries) {
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      FindFirstFileW((whole_path(path) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    // An empty drive's root has not even "." to find.
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  do {
    if (std::wcscmp(found.cFileName, L".") == 0 ||
        std::wcscmp(found.cFileName, L"..") == 0) {
      continue;
    }
    EntryType type = type_of_attributes(found.dwFileAttributes);
    // A link to a folder carries the directory attribute too; without this the walk would enter
    // it, and could go round in a loop.
    if (is_link(found.dwFileAttributes, found.dwReserved0)) {
      type = EntryType::kLink;
    }
    entries.push_back({narrow(found.cFileName), type,
                       type == EntryType::kFile
                           ? size_of(found.nFileSizeHigh, found.nFileSizeLow)
                           : 0});
  } while (FindNextFileW(search, &found) != 0);
  // FindNextFileW returns 0 at the end and on failure alike. The error is read before FindClose,
  // which could replace it.
  const bool whole = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return whole;
}

EntryType type_of(const Text &path, std::uint64_t *size) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(whole_path(path).c_str(), GetFileExInfoStandard,
                           &data) == 0) {
    return EntryType::kMissing;
  }
  if (size != nullptr) {
    *size = size_of(data.nFileSizeHigh, data.nFileSizeLow);
  }
  return type_of_attributes(data.dwFileAttributes);
}

EntryType own_type_of(const Text &path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(whole_path(path).c_str(), &found);
  // A drive's root cannot be found this way, so its attributes are asked for instead.
  if (search == INVALID_HANDLE_VALUE) {
    return type_of(path);
  }
  FindClose(search);
  return is_link(found.dwFileAttributes, found.dwReserved0)
             ? EntryType::kLink
             : type_of_attributes(found.dwFileAttributes);
}

bool make_folder(const Text &path, Text &error) {
  error.clear();
  if (CreateDirectoryW(whole_path(path).c_str(), nullptr) != 0) {
    return true;
  }
  // Saved before type_of makes calls that may replace it.
  const DWORD failure = GetLastError();
  if (failure != ERROR_ALREADY_EXISTS || type_of(path) != EntryType::kFolder) {
    error = failure == ERROR_ALREADY_EXISTS ? Text("a file has its name")
                                            : message_of(failure);
  }
  return false;
}

void remove_folder(const Text &path) {
  RemoveDirectoryW(whole_path(path).c_str());
}

void remove_file(const Text &path) {
  DeleteFileW(whole_path(path).c_str());
}

Text temporary_folder() {
  wchar_t folder[MAX_PATH + 2];
  const DWORD size = GetTempPathW(MAX_PATH + 2, folder);
  // 0 means failure, and a larger size means the buffer was too small; in both cases the current
  // folder serves.
  if (size == 0 || size > MAX_PATH + 1) {
    return Text(".");
  }
  Text text = narrow(folder);
  // Three characters are kept for "C:\", since "C:" alone would mean the current folder of that
  // drive.
  while (text.size() > 3 && is_path_separator(text.back())) {
    text.pop_back();
  }
  return text;
}

bool is_path_separator(char c) {
  return c == '/' || c == '\\';
}

// "C:a.mid" gives "a.mid"; "C:\" gives "".
Text last_part(const Text &path) {
  std::size_t end = path.size();
  while (end > 0 && is_path_separator(path[end - 1])) {
    --end;
  }
  std::size_t start = end;
  while (start > 0 && !is_path_separator(path[start - 1]) &&
         path[start - 1] != ':') {
    --start;
  }
  return path.substr(start, end - start);
}

// A separator right after the colon is kept: "C:\a" gives "C:\", "C:a" gives "C:" and "x\a" gives
// "x".
Text folder_part(const Text &path) {
  std::size_t end = path.size();
  while (end > 0 && !is_path_separator(path[end - 1]) && path[end - 1] != ':') {
    --end;
  }
  while (end > 1 && is_path_separator(path[end - 1]) && path[end - 2] != ':') {
    --end;
  }
  return path.substr(0, end);
}

Text resolved_path(const Text &path) {
  const std::wstring name = wide(path);
  // The first call returns the room needed with the ending null, the second the length without it:
  // 5, then 4, for "C:\a". The resize drops the spare null.
  const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) {
    return path;
  }
  std::wstring full(size, L'\0');
  const DWORD written =
      GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  full.resize(written);
  return narrow(full.c_str());
}
