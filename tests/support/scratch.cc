#include "tests/support/scratch.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

void remove_stale_scratch(const std::string &base_name) {
  const std::filesystem::path base = std::filesystem::u8path(base_name);
  std::error_code error;
  const auto now = std::filesystem::file_time_type::clock::now();
  std::vector<std::filesystem::path> stale;
  for (const auto &entry : std::filesystem::directory_iterator(base, error)) {
    const std::string name = entry.path().filename().u8string();
    if (name.rfind(kScratchPrefix, 0) != 0 ||
        !std::filesystem::is_directory(entry.symlink_status(error))) {
      continue;
    }
    const auto written = std::filesystem::last_write_time(entry.path(), error);
    if (!error && now - written > kScratchStaleAfter) {
      stale.push_back(entry.path());
    }
  }
  // Test processes running at once may find the same folder stale. Each
  // first renames it to a name of its own, which only one can do: two
  // removing one tree at once would each stop at the first file the other
  // took, and the folder could outlive both.
  std::random_device random;
  for (const auto &path : stale) {
    const std::filesystem::path claimed =
        base /
        (std::string(kScratchPrefix) + "removing-" + std::to_string(random()));
    std::filesystem::rename(path, claimed, error);
    if (!error) {
      std::filesystem::remove_all(claimed, error);
    }
  }
}

TempDir::TempDir() {
  const std::filesystem::path base =
      std::filesystem::u8path(SMFEXPAND_SCRATCH_DIR);
  std::filesystem::create_directories(base);
  remove_stale_scratch(base.u8string());
  std::random_device random;
  for (;;) {
    const std::filesystem::path candidate =
        base / (kScratchPrefix + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path = candidate.u8string();
      return;
    }
  }
}

TempDir::~TempDir() {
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
  return std::string(std::istreambuf_iterator<char>(file), {});
}
