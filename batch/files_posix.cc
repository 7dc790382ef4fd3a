/*
 * Implements the file functions with POSIX calls. The listing and the type queries share
 * type_of_mode, which sorts a mode into an EntryType; the choice between stat and lstat decides
 * whether a link is followed. The functions that split paths work on text alone and touch no file.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "batch/files.h"

namespace {

EntryType type_of_mode(mode_t mode) {
  if (S_ISREG(mode)) {
    return EntryType::kFile;
  }
  if (S_ISDIR(mode)) {
    return EntryType::kFolder;
  }
  if (S_ISLNK(mode)) {
    return EntryType::kLink;
  }
  return EntryType::kOther;
}

}  // namespace

bool list_folder(const Text &path, List<FolderEntry> &entries) {
  DIR *folder = opendir(path.c_str());
  if (folder == nullptr) {
    return false;
  }
  // readdir returns null both at the end and on an error; only errno tells them apart, so it is
  // cleared before reading on.
  errno = 0;
  bool whole = true;
  for (dirent *entry = readdir(folder); entry != nullptr;
       entry = readdir(folder)) {
    const char *name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
      continue;
    }
    struct stat info {};
    const Text full = path + "/" + name;
    // An entry that cannot be examined, such as one removed meanwhile, makes the whole listing
    // fail; entries already added stay in the list.
    if (lstat(full.c_str(), &info) != 0) {
      whole = false;
      break;
    }
    const EntryType type = type_of_mode(info.st_mode);
    entries.push_back({Text(name), type,
                       type == EntryType::kFile
                           ? static_cast<std::uint64_t>(info.st_size)
                           : 0});
    errno = 0;
  }
  // Read before closedir, which may change errno.
  whole = whole && errno == 0;
  closedir(folder);
  return whole;
}

// Any failure counts as kMissing, a dangling link included, and then `size` is left untouched.
EntryType type_of(const Text &path, std::uint64_t *size) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return EntryType::kMissing;
  }
  if (size != nullptr) {
    *size = static_cast<std::uint64_t>(info.st_size);
  }
  return type_of_mode(info.st_mode);
}

EntryType own_type_of(const Text &path) {
  struct stat info {};
  return lstat(path.c_str(), &info) != 0 ? EntryType::kMissing
                                         : type_of_mode(info.st_mode);
}

bool make_folder(const Text &path, Text &error) {
  error.clear();
  if (mkdir(path.c_str(), 0777) == 0) {
    return true;
  }
  // Saved because type_of may overwrite errno. A link to a folder passes as a folder here.
  const int failure = errno;
  if (failure != EEXIST || type_of(path) != EntryType::kFolder) {
    error = failure == EEXIST ? "a file has its name" : std::strerror(failure);
  }
  return false;
}

void remove_folder(const Text &path) {
  rmdir(path.c_str());
}

void remove_file(const Text &path) {
  unlink(path.c_str());
}

Text temporary_folder() {
  const char *folder = std::getenv("TMPDIR");
  return folder != nullptr && folder[0] != '\0' ? Text(folder) : Text("/tmp");
}

bool is_path_separator(char c) {
  return c == '/';
}

// "a/b/" gives "b"; "/" gives "".
Text last_part(const Text &path) {
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') {
    --end;
  }
  std::size_t start = end;
  while (start > 0 && path[start - 1] != '/') {
    --start;
  }
  return path.substr(start, end - start);
}

// The first loop drops the last part, the second the separators before it, but for a leading one:
// "a//b" gives "a", "/b" gives "/", "b" gives "".
Text folder_part(const Text &path) {
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] != '/') {
    --end;
  }
  while (end > 1 && path[end - 1] == '/') {
    --end;
  }
  return path.substr(0, end);
}

Text resolved_path(const Text &path) {
  // Given null, realpath allocates the result, which must be freed here.
  char *resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    return path;
  }
  Text text(resolved);
  std::free(resolved);
  return text;
}
