/*
 * Turns the sources into one flat catalog: each source becomes a root, and what is found under it
 * becomes items whose names are slices of a single shared string. catalog_sources checks a source
 * and hands a folder to walk_folder, which adds items depth first. The path functions later join
 * root and slice again, for reading and for writing. Items hold indexes and offsets rather than
 * pointers, so the lists may grow or shrink around them.
 */
#include "batch/catalog.h"

#include <algorithm>
#include <cstring>

#include "batch/files.h"
#include "cli/file_identity.h"

namespace {

// Only the name is folded, so `suffix` must be in lower case. A name that is nothing but the
// suffix does not match: ".mid" has 4 bytes, not more than 4.
bool ends_with_ascii_case(const Text &name, const char *suffix) {
  const std::size_t size = std::strlen(suffix);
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

// One character is kept, so "songs//" becomes "songs" but "/" stays "/".
Text without_trailing_separators(Text path) {
  while (path.size() > 1 && is_path_separator(path.back())) {
    path.pop_back();
  }
  return path;
}

// The name a folder has under DEST_DIR, as `cp -r SOURCE DEST_DIR/` gives
// it; "." and ".." are named after the folder they are.
Text output_name(const Text &source) {
  Text name = last_part(source);
  if (name.empty() || name == "." || name == "..") {
    name = last_part(resolved_path(source));
  }
  return name;
}

struct Walk {
  Catalog &catalog;
  const Text &dest;
  bool dest_exists;
};

// name_at is taken before the name is appended: with 10 bytes in names, "a/b.mid" gets name_at 10
// and name_size 7.
void add_item(Catalog &catalog, std::uint32_t root, const Text &name, Kind kind,
              std::uint64_t size = 0, std::uint32_t rank = 0) {
  Item item{};
  item.root = root;
  item.name_at = static_cast<std::uint32_t>(catalog.names.size());
  item.name_size = static_cast<std::uint32_t>(name.size());
  item.kind = kind;
  item.size = size;
  item.rank = rank;
  catalog.names += name;
  catalog.items.push_back(item);
}

Kind kind_of(const FolderEntry &entry) {
  switch (entry.type) {
    case EntryType::kFolder:
      return Kind::kFolder;
    case EntryType::kLink:
      return Kind::kLink;
    case EntryType::kFile:
      return kind_of_file_name(entry.name);
    default:
      return Kind::kSpecial;
  }
}

bool is_destination(const Walk &walk, const Text &folder) {
  return walk.dest_exists &&
         same_existing_file(folder.c_str(), walk.dest.c_str());
}

// The caller has already added the folder's own kFolder item. If the listing fails, a kUnlistable
// item with the same name follows it, and entries read up to then are dropped.
void walk_folder(Walk &walk, std::uint32_t root, const Text &name) {
  Catalog &catalog = walk.catalog;
  const Text path = name.empty() ? catalog.roots[root].source
                                 : catalog.roots[root].source + "/" + name;
  List<FolderEntry> entries;
  if (!list_folder(path, entries)) {
    add_item(catalog, root, name, Kind::kUnlistable);
    return;
  }
  // The system promises no order; sorting makes items and ranks repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry &a, const FolderEntry &b) {
              return a.name < b.name;
            });
  // Counts kFile entries only: a.mid, b.txt, c.mid get ranks 0, 0 and 1.
  std::uint32_t files = 0;
  for (const FolderEntry &entry : entries) {
    const Text child = name.empty() ? entry.name : name + "/" + entry.name;
    const Kind kind = kind_of(entry);
    if (kind != Kind::kFolder) {
      add_item(catalog, root, child, kind, entry.size,
               kind == Kind::kFile ? files++ : 0);
    } else if (is_destination(walk, path + "/" + entry.name)) {
      // Recorded but not entered, or files already in DEST_DIR would be taken as sources.
      add_item(catalog, root, child, Kind::kDestination);
    } else {
      add_item(catalog, root, child, Kind::kFolder);
      walk_folder(walk, root, child);
    }
  }
}

}  // namespace

// Index 1 is texts[0]. The reference points into the catalog, so it must not outlive it or be held
// while texts grows.
const Text &text_of(const Catalog &catalog, std::uint32_t index) {
  return index == 0 ? catalog.none : catalog.texts[index - 1];
}

Text name_of(const Catalog &catalog, const Item &item) {
  return catalog.names.substr(item.name_at, item.name_size);
}

Text source_path(const Catalog &catalog, const Item &item) {
  const Text &source = catalog.roots[item.root].source;
  if (item.name_size == 0) {
    return source;
  }
  return (is_path_separator(source.back()) ? source : source + "/") +
         name_of(catalog, item);
}

// With dest "out", a folder's item gives "out/songs/a/b.mid"; a file named as a source has an
// empty name and gives "out/b.mid". `dest` must not be empty.
Text output_path(const Catalog &catalog, const Item &item, const Text &dest) {
  Text path = is_path_separator(dest.back()) ? dest : dest + "/";
  const Text &output = catalog.roots[item.root].output;
  if (!output.empty()) {
    path += output;
    if (item.name_size != 0) {
      path += "/";
    }
  }
  return path + name_of(catalog, item);
}

Kind kind_of_file_name(const Text &name) {
  // Tested first, since "._a.mid" also ends in a MIDI suffix.
  if (name.starts_with("._")) {
    return Kind::kCompanion;
  }
  for (const char *suffix : {".mid", ".midi", ".smf", ".kar"}) {
    if (ends_with_ascii_case(name, suffix)) {
      return Kind::kFile;
    }
  }
  return Kind::kNotMidi;
}

bool catalog_sources(const List<Text> &sources, const Text &dest,
                     Catalog &catalog, Text &error) {
  Walk walk{catalog, dest,
            !dest.empty() && type_of(dest) == EntryType::kFolder};
  for (const Text &given : sources) {
    const Text source = without_trailing_separators(given);
    std::uint64_t size = 0;
    const EntryType type = type_of(source, &size);
    if (type == EntryType::kMissing) {
      error = "cannot find " + given;
      return false;
    }
    const auto root = static_cast<std::uint32_t>(catalog.roots.size());
    if (type == EntryType::kFolder) {
      catalog.roots.push_back({source, output_name(source)});
      if (is_destination(walk, source)) {
        add_item(catalog, root, "", Kind::kDestination);
        continue;
      }
      add_item(catalog, root, "", Kind::kFolder);
      walk_folder(walk, root, "");
    } else {
      // A source that is not a folder is taken whatever its name; the suffix test is for names
      // found in folders.
      catalog.roots.push_back({source, last_part(source)});
      add_item(catalog, root, "", Kind::kFile, size);
    }
  }
  catalog.items.shrink_to_fit();
  catalog.names.shrink_to_fit();
  return true;
}
