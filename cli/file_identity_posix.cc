#include <sys/stat.h>

#include "cli/file_identity.h"

// A device and inode number name one file; stat follows symbolic links.
bool same_existing_file(const char *a, const char *b) {
  struct stat a_info {};
  struct stat b_info {};
  return stat(a, &a_info) == 0 && stat(b, &b_info) == 0 &&
         a_info.st_dev == b_info.st_dev && a_info.st_ino == b_info.st_ino;
}
