/*
 * Settles where each output goes and which items are copied, and makes the folders they need.
 * destination_folds_case writes a probe file, so the destination must exist by then, and its
 * answer tells find_twins how to compare names. plan_copies records its decisions in the catalog's
 * items and returns the rest as indexes into it. make_destination and make_folders note what they
 * make in one MadeFolders list, which take_back undoes.
 */
#include "batch/plan.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "batch/files.h"
#include "batch/names.h"
#include "batch/outcome.h"
#include "batch/system.h"
#include "cli/file_identity.h"

namespace {

constexpr std::size_t kTwinsTold = 10;

Text output_key(const Catalog &catalog, const Item &item) {
  const Text &output = catalog.roots[item.root].output;
  // An empty name stands for the root itself, so its output name is used alone. A root with an
  // empty output adds no leading slash. Otherwise output "in" and name "x.mid" give "in/x.mid",
  // relative to the destination.
  if (item.name_size == 0) {
    return output;
  }
  return output.empty() ? name_of(catalog, item)
                        : output + "/" + name_of(catalog, item);
}

Text twins_line(const Catalog &catalog, const Item &a, const Item &b,
                const Text &key) {
  const char *what = a.kind == Kind::kFile && b.kind == Kind::kFile
                         ? "two files would be written to one output"
                         : "a file and a folder would have one output name";
  return Text(what) + ", " + shown_name(key) + ": " +
         shown_name(source_path(catalog, a)) + " and " +
         shown_name(source_path(catalog, b));
}

bool has_output(const Item &item) {
  return item.kind == Kind::kFile || item.kind == Kind::kFolder;
}

// Makes a folder unless it is there, noting it if made.
bool make_and_note(const Text &path, MadeFolders &made, Text &error) {
  Text failure;
  if (make_folder(path, failure)) {
    // Folders that were already there are not noted, so take_back leaves them alone. They show as
    // false with an empty `failure`, which counts as success here.
    made.paths.push_back(path);
  } else if (!failure.empty()) {
    error = "cannot make the folder " + shown_name(path) + ": " + failure;
    return false;
  }
  return true;
}

}  // namespace

void take_back(MadeFolders &made) {
  // Goes from the last made to the first, so that an inner folder goes before the one that holds
  // it. The list ends empty, and a second call does nothing.
  while (!made.paths.empty()) {
    remove_folder(made.paths.back());
    made.paths.pop_back();
  }
}

bool make_destination(const Text &dest, MadeFolders &made, Text &error) {
  List<Text> missing;
  // Climbs from the destination to the first path that exists, so the innermost folder is listed
  // first and the loop below makes them from the back. If only "a" exists, "a/b/c" lists "a/b/c"
  // and "a/b", then makes "a/b" first.
  for (Text path = dest;
       !path.empty() && own_type_of(path) == EntryType::kMissing;
       path = folder_part(path)) {
    missing.push_back(path);
    // A path that is its own parent would keep the climb going for ever.
    if (folder_part(path) == path) {
      break;
    }
  }
  while (!missing.empty()) {
    const Text path = missing.back();
    missing.pop_back();
    if (!make_and_note(path, made, error)) {
      return false;
    }
  }
  // Also catches a destination that was there from the start but is something else, for which the
  // loops above make nothing.
  if (type_of(dest) != EntryType::kFolder) {
    error = shown_name(dest) + " is not a folder";
    return false;
  }
  return true;
}

bool destination_folds_case(const Text &dest, bool &folds, Text &error) {
  // The process id keeps runs that share a destination from using one probe name.
  const Text probe =
      dest + "/.smfexpand-batch-" + number_text(process_id()) + "-case-probe-";
  std::FILE *made = std::fopen((probe + "a").c_str(), "wb");
  if (made == nullptr) {
    error = "cannot write in " + shown_name(dest);
    return false;
  }
  std::fclose(made);
  folds = own_type_of(probe + "A") != EntryType::kMissing;
  // Removed after the lookup, which can find the other spelling only while the file exists.
  remove_file(probe + "a");
  return true;
}

// Items are put in order of the hash of their output name, and those of
// one hash compared; the pairs found are told in the order of the walk.
List<Text> find_twins(const Catalog &catalog, bool folds_case) {
  // Keys are built afresh for each call, so only a hash and an index are held for each item.
  const auto key_of = [&](std::uint32_t index) {
    const Text key = output_key(catalog, catalog.items[index]);
    return folds_case ? folded_name(key) : key;
  };
  List<std::pair<std::uint64_t, std::uint32_t>> hashes;
  for (std::uint32_t i = 0; i < catalog.items.size(); ++i) {
    if (has_output(catalog.items[i])) {
      hashes.push_back({hash_of(key_of(i)), i});
    }
  }
  // Pairs sort by hash and then by index, so equal hashes lie side by side and `first` below is
  // always the earlier item.
  std::sort(hashes.begin(), hashes.end());
  List<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (std::size_t i = 0; i < hashes.size();) {
    std::size_t end = i + 1;
    while (end < hashes.size() && hashes[end].first == hashes[i].first) {
      ++end;
    }
    for (std::size_t a = i; a < end; ++a) {
      for (std::size_t b = a + 1; b < end; ++b) {
        const std::uint32_t first = hashes[a].second;
        const std::uint32_t second = hashes[b].second;
        const bool both_folders = catalog.items[first].kind == Kind::kFolder &&
                                  catalog.items[second].kind == Kind::kFolder;
        // Equal hashes do not prove equal names, so the keys themselves are compared. Two folders
        // of one name simply merge. Three files with one output count as three pairs.
        if (!both_folders && key_of(first) == key_of(second)) {
          pairs.push_back({first, second});
        }
      }
    }
    i = end;
  }
  std::sort(pairs.begin(), pairs.end());
  List<Text> twins;
  for (std::size_t i = 0; i < pairs.size() && i < kTwinsTold; ++i) {
    const Item &first = catalog.items[pairs[i].first];
    const Item &second = catalog.items[pairs[i].second];
    twins.push_back(
        twins_line(catalog, first, second, output_key(catalog, second)));
  }
  if (pairs.size() > kTwinsTold) {
    twins.push_back(
        "and " +
        number_text(static_cast<std::uint64_t>(pairs.size() - kTwinsTold)) +
        " more such pairs");
  }
  return twins;
}

List<std::uint32_t> plan_copies(Catalog &catalog, const Text &dest,
                                bool overwrite, List<Text> &errors) {
  List<std::uint32_t> jobs;
  for (std::uint32_t i = 0; i < catalog.items.size(); ++i) {
    Item &item = catalog.items[i];
    switch (item.kind) {
      case Kind::kFolder:
        continue;
      case Kind::kUnlistable:
        item.result = Result::kUnreadable;
        catalog.texts.push_back(skip_reason(item.kind));
        // Taken after the push, so the note counts from one: the first text gives 1.
        item.note = static_cast<std::uint32_t>(catalog.texts.size());
        continue;
      case Kind::kFile:
        break;
      default:
        item.result = Result::kSkipped;
        continue;
    }
    // Without a destination nothing is compared with existing outputs, and every file becomes a
    // job.
    if (!dest.empty()) {
      const Text output = output_path(catalog, item, dest);
      if (own_type_of(output) != EntryType::kMissing) {
        const Text source = source_path(catalog, item);
        // Tested before `overwrite`, because replacing such an output would destroy the input. The
        // loop goes on, so one call gathers all these errors.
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
  // The first file of every folder, then the second of every folder, and
  // so on: workers that write into one folder wait on one another for its
  // entries (bench/results/batch-*.json).
  std::sort(jobs.begin(), jobs.end(),
            [&catalog](std::uint32_t a, std::uint32_t b) {
              const std::uint32_t a_rank = catalog.items[a].rank;
              const std::uint32_t b_rank = catalog.items[b].rank;
              // Equal ranks fall back on the index, which fixes the order although std::sort is
              // not stable.
              return a_rank != b_rank ? a_rank < b_rank : a < b;
            });
  return jobs;
}

bool make_folders(const Catalog &catalog, const Text &dest, MadeFolders &made,
                  Text &error) {
  for (const Item &item : catalog.items) {
    if (item.kind != Kind::kFolder) {
      continue;
    }
    // Folders are asked for in catalog order, so a parent must come before its children. After a
    // failure, `made` still lists those made so far.
    if (!make_and_note(output_path(catalog, item, dest), made, error)) {
      return false;
    }
  }
  return true;
}
