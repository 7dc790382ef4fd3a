#include "batch/plan.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <system_error>
#include <utility>

#include "batch/names.h"
#include "batch/system.h"
#include "cli/file_identity.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTwinsTold = 10;

std::string output_key(const Catalog &catalog, const Item &item) {
  const std::string &output = catalog.roots[item.root].output;
  if (item.name_size == 0) {
    return output;
  }
  return output.empty() ? name_of(catalog, item)
                        : output + "/" + name_of(catalog, item);
}

std::string twins_line(const Catalog &catalog, const Item &a, const Item &b,
                       const std::string &key) {
  const char *what = a.kind == Kind::kFile && b.kind == Kind::kFile
                         ? "two files would be written to one output"
                         : "a file and a folder would have one output name";
  return std::string(what) + ", " + shown_name(key) + ": " +
         shown_name(source_path(catalog, a)) + " and " +
         shown_name(source_path(catalog, b));
}

bool has_output(const Item &item) {
  return item.kind == Kind::kFile || item.kind == Kind::kFolder;
}

}  // namespace

void take_back(MadeFolders &made) {
  std::error_code ec;
  for (auto it = made.paths.rbegin(); it != made.paths.rend(); ++it) {
    fs::remove(*it, ec);
  }
  made.paths.clear();
}

bool make_destination(const std::string &dest, MadeFolders &made,
                      std::string &error) {
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path path = fs::u8path(dest); !path.empty();
       path = path.parent_path()) {
    if (fs::exists(fs::symlink_status(path, ec)) ||
        path == path.parent_path()) {
      break;
    }
    missing.push_back(path);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (fs::create_directory(*it, ec)) {
      made.paths.push_back(*it);
    } else if (ec) {
      error = "cannot make the folder " + shown_name(it->u8string()) + ": " +
              ec.message();
      return false;
    }
  }
  if (!fs::is_directory(fs::u8path(dest), ec)) {
    error = shown_name(dest) + " is not a folder";
    return false;
  }
  return true;
}

bool destination_folds_case(const std::string &dest, bool &folds,
                            std::string &error) {
  const std::string probe = dest + "/.smfexpand-batch-" +
                            std::to_string(process_id()) + "-case-probe-";
  std::FILE *made = std::fopen((probe + "a").c_str(), "wb");
  if (made == nullptr) {
    error = "cannot write in " + shown_name(dest);
    return false;
  }
  std::fclose(made);
  std::error_code ec;
  folds = fs::exists(fs::u8path(probe + "A"), ec);
  std::remove((probe + "a").c_str());
  return true;
}

std::vector<std::string> find_twins(const Catalog &catalog, bool folds_case) {
  const auto key_of = [&](std::uint32_t index) {
    const std::string key = output_key(catalog, catalog.items[index]);
    return folds_case ? folded_name(key) : key;
  };
  std::vector<std::pair<std::size_t, std::uint32_t>> hashes;
  for (std::uint32_t i = 0; i < catalog.items.size(); ++i) {
    if (has_output(catalog.items[i])) {
      hashes.emplace_back(std::hash<std::string>()(key_of(i)), i);
    }
  }
  std::sort(hashes.begin(), hashes.end());
  std::vector<std::string> twins;
  std::size_t count = 0;
  for (std::size_t i = 0; i < hashes.size();) {
    std::size_t end = i + 1;
    while (end < hashes.size() && hashes[end].first == hashes[i].first) {
      ++end;
    }
    for (std::size_t a = i; a < end; ++a) {
      for (std::size_t b = a + 1; b < end; ++b) {
        const Item &first = catalog.items[hashes[a].second];
        const Item &second = catalog.items[hashes[b].second];
        const bool both_folders =
            first.kind == Kind::kFolder && second.kind == Kind::kFolder;
        if (both_folders ||
            key_of(hashes[a].second) != key_of(hashes[b].second)) {
          continue;
        }
        if (++count <= kTwinsTold) {
          twins.push_back(
              twins_line(catalog, first, second, output_key(catalog, second)));
        }
      }
    }
    i = end;
  }
  if (count > kTwinsTold) {
    twins.push_back("and " + std::to_string(count - kTwinsTold) +
                    " more such pairs");
  }
  return twins;
}

std::vector<std::uint32_t> plan_copies(Catalog &catalog,
                                       const std::string &dest, bool overwrite,
                                       std::vector<std::string> &errors) {
  std::vector<std::uint32_t> jobs;
  for (std::uint32_t i = 0; i < catalog.items.size(); ++i) {
    Item &item = catalog.items[i];
    switch (item.kind) {
      case Kind::kFolder:
        continue;
      case Kind::kUnlistable:
        item.result = Result::kUnreadable;
        continue;
      case Kind::kFile:
        break;
      default:
        item.result = Result::kSkipped;
        continue;
    }
    if (!dest.empty()) {
      const std::string output = output_path(catalog, item, dest);
      std::error_code ec;
      if (fs::exists(fs::symlink_status(fs::u8path(output), ec))) {
        const std::string source = source_path(catalog, item);
        if (same_existing_file(source.c_str(), output.c_str())) {
          errors.push_back(shown_name(output) +
                           " would be written over its own input");
          continue;
        }
        if (!overwrite) {
          item.result = Result::kKept;
          continue;
        }
      }
    }
    jobs.push_back(i);
  }
  return jobs;
}

bool make_folders(const Catalog &catalog, const std::string &dest,
                  MadeFolders &made, std::string &error) {
  for (const Item &item : catalog.items) {
    if (item.kind != Kind::kFolder) {
      continue;
    }
    const fs::path path = fs::u8path(output_path(catalog, item, dest));
    std::error_code ec;
    if (fs::create_directory(path, ec)) {
      made.paths.push_back(path);
    } else if (ec || !fs::is_directory(path, ec)) {
      error = "cannot make the folder " + shown_name(path.u8string()) +
              (ec ? ": " + ec.message() : ": a file has its name");
      return false;
    }
  }
  return true;
}
