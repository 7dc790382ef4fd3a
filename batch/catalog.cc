#include "batch/catalog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "batch/system.h"
#include "cli/file_identity.h"

namespace fs = std::filesystem;

namespace {

bool ends_with_ascii_case(const std::string &name, const char *suffix) {
  const std::size_t size = std::char_traits<char>::length(suffix);
  if (name.size() <= size) {
    return false;
  }
  for (std::size_t i = 0; i < size; ++i) {
    char c = name[name.size() - size + i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != suffix[i]) {
      return false;
    }
  }
  return true;
}

std::string without_trailing_separators(std::string path) {
  while (path.size() > 1 && is_path_separator(path.back())) {
    path.pop_back();
  }
  return path;
}

// The name a folder has under DEST_DIR, as `cp -r SOURCE DEST_DIR/` gives
// it; "." and ".." are named after the folder they are.
std::string output_name(const std::string &source) {
  const fs::path path = fs::u8path(source);
  std::string name = path.filename().u8string();
  if (name.empty() || name == "." || name == "..") {
    std::error_code ec;
    name = fs::weakly_canonical(path, ec).filename().u8string();
  }
  return name;
}

struct Walk {
  Catalog &catalog;
  const std::string &dest;
  bool dest_exists;
};

std::uint32_t add_name(Catalog &catalog, const std::string &name) {
  const auto at = static_cast<std::uint32_t>(catalog.names.size());
  catalog.names += name;
  return at;
}

void add_item(Catalog &catalog, std::uint32_t root, const std::string &name,
              Kind kind, std::uint64_t size = 0) {
  Item item{};
  item.root = root;
  item.name_at = add_name(catalog, name);
  item.name_size = static_cast<std::uint32_t>(name.size());
  item.kind = kind;
  item.size = size;
  catalog.items.push_back(item);
}

using Child = FolderEntry;

bool list_folder(const std::string &folder, std::vector<Child> &children) {
  if (!list_entries(folder, children)) {
    return false;
  }
  std::sort(children.begin(), children.end(),
            [](const Child &a, const Child &b) { return a.name < b.name; });
  return true;
}

Kind kind_of(const Child &child) {
  switch (child.type) {
    case fs::file_type::directory:
      return Kind::kFolder;
    case fs::file_type::symlink:
      return Kind::kLink;
    case fs::file_type::regular:
      return kind_of_file_name(child.name);
    default:
      return Kind::kSpecial;
  }
}

bool is_destination(const Walk &walk, const std::string &folder) {
  return walk.dest_exists &&
         same_existing_file(folder.c_str(), walk.dest.c_str());
}

void walk_folder(Walk &walk, std::uint32_t root, const std::string &name) {
  Catalog &catalog = walk.catalog;
  const std::string path = name.empty()
                               ? catalog.roots[root].source
                               : catalog.roots[root].source + "/" + name;
  std::vector<Child> children;
  if (!list_folder(path, children)) {
    add_item(catalog, root, name, Kind::kUnlistable);
    return;
  }
  for (const Child &child : children) {
    const std::string child_name =
        name.empty() ? child.name : name + "/" + child.name;
    const Kind kind = kind_of(child);
    if (kind != Kind::kFolder) {
      add_item(catalog, root, child_name, kind, child.size);
    } else if (is_destination(walk, path + "/" + child.name)) {
      add_item(catalog, root, child_name, Kind::kDestination);
    } else {
      add_item(catalog, root, child_name, Kind::kFolder);
      walk_folder(walk, root, child_name);
    }
  }
}

}  // namespace

const std::string &text_of(const Catalog &catalog, std::uint32_t index) {
  static const std::string none;
  return index == 0 ? none : catalog.texts[index - 1];
}

std::string name_of(const Catalog &catalog, const Item &item) {
  return catalog.names.substr(item.name_at, item.name_size);
}

std::string source_path(const Catalog &catalog, const Item &item) {
  const std::string &source = catalog.roots[item.root].source;
  if (item.name_size == 0) {
    return source;
  }
  return (is_path_separator(source.back()) ? source : source + "/") +
         name_of(catalog, item);
}

std::string output_path(const Catalog &catalog, const Item &item,
                        const std::string &dest) {
  std::string path = is_path_separator(dest.back()) ? dest : dest + "/";
  const std::string &output = catalog.roots[item.root].output;
  if (!output.empty()) {
    path += output;
    if (item.name_size != 0) {
      path += "/";
    }
  }
  return path + name_of(catalog, item);
}

Kind kind_of_file_name(const std::string &name) {
  if (name.compare(0, 2, "._") == 0) {
    return Kind::kCompanion;
  }
  for (const char *suffix : {".mid", ".midi", ".smf", ".kar"}) {
    if (ends_with_ascii_case(name, suffix)) {
      return Kind::kFile;
    }
  }
  return Kind::kNotMidi;
}

bool catalog_sources(const std::vector<std::string> &sources,
                     const std::string &dest, Catalog &catalog,
                     std::string &error) {
  std::error_code ec;
  Walk walk{catalog, dest,
            !dest.empty() && fs::is_directory(fs::u8path(dest), ec)};
  for (const std::string &given : sources) {
    const std::string source = without_trailing_separators(given);
    const fs::file_status status = fs::status(fs::u8path(source), ec);
    if (ec || !fs::exists(status)) {
      error = "cannot find " + given;
      return false;
    }
    const auto root = static_cast<std::uint32_t>(catalog.roots.size());
    if (fs::is_directory(status)) {
      catalog.roots.push_back({source, output_name(source)});
      if (is_destination(walk, source)) {
        add_item(catalog, root, "", Kind::kDestination);
        continue;
      }
      add_item(catalog, root, "", Kind::kFolder);
      walk_folder(walk, root, "");
    } else {
      catalog.roots.push_back(
          {source, fs::u8path(source).filename().u8string()});
      const std::uintmax_t size = fs::file_size(fs::u8path(source), ec);
      add_item(catalog, root, "", Kind::kFile, ec ? 0 : size);
    }
  }
  catalog.items.shrink_to_fit();
  catalog.names.shrink_to_fit();
  return true;
}
