#include "tests/support.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

ssize_t fake_read(void *cookie, char *buffer, std::size_t size) {
  auto &file = *static_cast<FakeFile *>(cookie);
  std::size_t n = 0;
  while (n < size && file.position < file.data.size()) {
    if (file.bytes_read == file.fail_read_at) {
      return n == 0 ? -1 : static_cast<ssize_t>(n);
    }
    buffer[n++] = file.data[file.position++];
    ++file.bytes_read;
  }
  return static_cast<ssize_t>(n);
}

ssize_t fake_write(void *cookie, const char *buffer, std::size_t size) {
  auto &file = *static_cast<FakeFile *>(cookie);
  std::size_t n = 0;
  while (n < size) {
    if (file.bytes_written == file.fail_write_at) {
      return n == 0 ? -1 : static_cast<ssize_t>(n);
    }
    if (file.position < file.data.size()) {
      file.data[file.position] = buffer[n];
    } else {
      file.data.push_back(buffer[n]);
    }
    ++file.position;
    ++file.bytes_written;
    ++n;
  }
  return static_cast<ssize_t>(n);
}

int fake_seek(void *cookie, off64_t *offset, int whence) {
  auto &file = *static_cast<FakeFile *>(cookie);
  if (++file.seek_calls == file.fail_seek_call) {
    return -1;
  }
  off64_t base = 0;
  if (whence == SEEK_CUR) {
    base = static_cast<off64_t>(file.position);
  } else if (whence == SEEK_END) {
    base = static_cast<off64_t>(file.data.size());
  }
  const off64_t target = base + *offset;
  if (target < 0) {
    return -1;
  }
  file.position = static_cast<std::size_t>(target);
  *offset = target;
  return 0;
}

int fake_close(void *cookie) {
  auto &file = *static_cast<FakeFile *>(cookie);
  file.closed = true;
  return file.fail_close ? -1 : 0;
}

}  // namespace

std::FILE *open_fake(FakeFile &file, const char *mode, bool buffered) {
  const cookie_io_functions_t functions{fake_read, fake_write, fake_seek,
                                        fake_close};
  std::FILE *stream = fopencookie(&file, mode, functions);
  if (stream != nullptr && !buffered) {
    std::setvbuf(stream, nullptr, _IONBF, 0);
  }
  return stream;
}

std::string hex(const char *text) {
  std::string bytes;
  int nibbles = 0;
  int value = 0;
  for (const char *p = text; *p != '\0'; ++p) {
    const char c = *p;
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      continue;
    }
    value = value * 16 + digit;
    if (++nibbles == 2) {
      bytes.push_back(static_cast<char>(value));
      nibbles = 0;
      value = 0;
    }
  }
  return bytes;
}

std::string to_hex(const std::string &bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!text.empty()) {
      text.push_back(' ');
    }
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

namespace {

std::string be(unsigned long value, int width) {
  std::string bytes;
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  return bytes;
}

}  // namespace

std::string smf_header(int tracks) {
  return hex("4D 54 68 64 00 00 00 06 00 01") + be(tracks, 2) + hex("00 60");
}

std::string smf_track(const std::string &body, long declared_length) {
  const unsigned long length =
      declared_length < 0 ? body.size()
                          : static_cast<unsigned long>(declared_length);
  return hex("4D 54 72 6B") + be(length, 4) + body;
}

TempDir::TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "smfexpand-test-XXXXXX")
          .string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::abort();
  }
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void write_file(const std::string &path, const std::string &bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> read_file(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), {});
}

ToolRun run_tool(const std::string &program,
                 const std::vector<std::string> &args, const std::string &cwd) {
  TempDir capture;
  const std::string out_path = capture.file("stdout");
  const std::string err_path = capture.file("stderr");
  const pid_t pid = fork();
  if (pid == 0) {
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT, 0600);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT, 0600);
    if (out_fd < 0 || err_fd < 0 || chdir(cwd.c_str()) != 0 ||
        dup2(out_fd, STDOUT_FILENO) < 0 || dup2(err_fd, STDERR_FILENO) < 0) {
      _exit(127);
    }
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args) {
      argv.push_back(const_cast<char *>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  const int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                            : 1000 + WTERMSIG(wait_status);
  return {status, read_file(out_path).value_or(""),
          read_file(err_path).value_or("")};
}
