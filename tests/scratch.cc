/*
 * Makes and removes the tests' scratch folders, and reads and writes whole files as raw bytes,
 * with paths taken as UTF-8.
 */
#include "tests/scratch.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

TempDir::TempDir() {
  const std::filesystem::path base =
      std::filesystem::u8path(SMFEXPAND_SCRATCH_DIR);
  std::filesystem::create_directories(base);
  std::random_device random;
  for (;;) {
    const std::filesystem::path candidate =
        base / ("smfexpand-test-" + std::to_string(random()));
    // False means that the name is already taken, so another random one is tried.
    if (std::filesystem::create_directory(candidate)) {
      path = candidate.u8string();
      return;
    }
  }
}

TempDir::~TempDir() {
  // This overload reports a failure instead of throwing, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void write_file(const std::string &path, const std::string &bytes) {
  std::ofstream file(std::filesystem::u8path(path),
                     std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> read_file(const std::string &path) {
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  // An empty file gives an empty string, not nullopt.
  return std::string(std::istreambuf_iterator<char>(file), {});
}
