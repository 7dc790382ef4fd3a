/*
 * Builds small catalogs by hand and checks which items find_twins pairs and the order in which
 * plan_copies hands out files. The paths need not exist: twins are found by name, and the empty
 * destination keeps plan_copies from looking for outputs. Items are known by their index, so the
 * expected results depend on the order in which a test adds them.
 */
#include "batch/plan.h"

#include <gtest/gtest.h>

#include <cstring>

#include "batch/text_printing.h"

namespace {

// A catalog as the walk would make it: roots, then items by name.
struct Made {
  Catalog catalog;
  void root(const Text &source, const Text &output) {
    catalog.roots.push_back({source, output});
  }
  void item(std::uint32_t root, const Text &name, Kind kind) {
    Item item{};
    item.root = root;
    // Names share one string, so the start has to be taken before the name is appended. After an
    // empty name and "x.mid", the next name starts at 5.
    item.name_at = static_cast<std::uint32_t>(catalog.names.size());
    item.name_size = static_cast<std::uint32_t>(name.size());
    item.kind = kind;
    catalog.names += name;
    catalog.items.push_back(item);
  }
};

TEST(FindTwins, TwoFilesWithOneOutputAreTwins) {
  Made made;
  made.root("a/in", "in");
  made.root("b/in", "in");
  // The empty name stands for the root's own folder. Both roots have one here, and they merge
  // without counting as a pair.
  made.item(0, "", Kind::kFolder);
  made.item(0, "x.mid", Kind::kFile);
  made.item(0, "y.mid", Kind::kFile);
  made.item(1, "", Kind::kFolder);
  made.item(1, "x.mid", Kind::kFile);
  const auto twins = find_twins(made.catalog, false);
  ASSERT_EQ(twins.size(), 1u);
  EXPECT_EQ(twins[0],
            "two files would be written to one output, in/x.mid: a/in/x.mid "
            "and b/in/x.mid");
}

TEST(FindTwins, CaseTwinsOnlyWhereTheFileSystemFoldsCase) {
  Made made;
  made.root("in", "in");
  made.item(0, "", Kind::kFolder);
  made.item(0, "Song.mid", Kind::kFile);
  made.item(0, "SONG.MID", Kind::kFile);
  made.item(0, "\xC3\x89t\xC3\xA9.mid", Kind::kFile);
  made.item(0, "\xC3\xA9T\xC3\x89.mid", Kind::kFile);
  EXPECT_TRUE(find_twins(made.catalog, false).empty());
  // "Song.mid" and "SONG.MID" make one pair, and the two spellings of "été.mid" the other.
  EXPECT_EQ(find_twins(made.catalog, true).size(), 2u);
}

TEST(FindTwins, AFileAndAFolderOfOneNameClashButFoldersMerge) {
  Made made;
  made.root("a/in", "in");
  made.root("b/in", "in");
  made.root("c/in", "in");
  made.item(0, "", Kind::kFolder);
  made.item(0, "sub", Kind::kFolder);
  made.item(1, "", Kind::kFolder);
  made.item(1, "sub", Kind::kFolder);
  made.item(1, "sub/x.mid", Kind::kFile);
  EXPECT_TRUE(find_twins(made.catalog, false).empty());
  made.item(2, "", Kind::kFolder);
  made.item(2, "sub", Kind::kFile);
  const auto twins = find_twins(made.catalog, false);
  // The file "sub" clashes with the folder "sub" of each of the other two roots, while those
  // folders do not clash with each other.
  ASSERT_EQ(twins.size(), 2u);
  EXPECT_NE(std::strstr(twins[0].c_str(), "a file and a folder"), nullptr);
}

TEST(FindTwins, TellsTenPairsAndCountsTheRest) {
  Made made;
  made.root("a", "x.mid");
  for (int i = 0; i < 12; ++i) {
    made.root("b" + number_text(i) + "/x.mid", "x.mid");
  }
  for (std::uint32_t root = 0; root < 13; ++root) {
    made.item(root, "", Kind::kFile);
  }
  const auto twins = find_twins(made.catalog, false);
  ASSERT_EQ(twins.size(), 11u);
  // Thirteen files with one output make 13 * 12 / 2 = 78 pairs. Ten are told, which leaves 68 for
  // the eleventh line.
  EXPECT_EQ(twins.back(), "and 68 more such pairs");
}

}  // namespace

namespace {

TEST(PlanCopies, HandsOutAFileOfEachFolderInTurn) {
  Made made;
  made.root("in", "in");
  made.item(0, "", Kind::kFolder);
  made.item(0, "a.mid", Kind::kFile);
  made.item(0, "b.mid", Kind::kFile);
  made.item(0, "sub", Kind::kFolder);
  made.item(0, "sub/c.mid", Kind::kFile);
  made.item(0, "z.txt", Kind::kNotMidi);
  // Ranks are set by hand, as each file's place within its own folder: a.mid 0, b.mid 1 and
  // sub/c.mid 0. Both files of rank 0 come first, by index, which gives 1, 4, 2.
  made.catalog.items[1].rank = 0;
  made.catalog.items[2].rank = 1;
  made.catalog.items[4].rank = 0;
  List<Text> errors;
  const List<std::uint32_t> jobs = plan_copies(made.catalog, "", false, errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(jobs, (List<std::uint32_t>{1, 4, 2}));
  EXPECT_EQ(made.catalog.items[5].result, Result::kSkipped);
}

}  // namespace
