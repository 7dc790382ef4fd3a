/*
 * Pins down what callers of Text and List rely on: lengths that count NULs, contents that survive
 * growth, copies and moves, byte order in comparisons, and exact digits and hashes. Each test
 * builds its own values and shares nothing with the others. The printing header supplies the
 * failure output for both types.
 */
#include "batch/text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "batch/list.h"
#include "batch/text_printing.h"

namespace {

TEST(Text, HoldsAnyBytesNulsToo) {
  Text text("ab");
  // The char overload appends one byte even when it is NUL; a C string could not carry it.
  text += '\0';
  text.append("cd", 2);
  EXPECT_EQ(text.size(), 5u);
  EXPECT_EQ(std::memcmp(text.data(), "ab\0cd", 5), 0);
  EXPECT_EQ(text.find('\0'), 2u);
  EXPECT_EQ(text.find('d', 3), 4u);
  EXPECT_EQ(text.find('x'), Text::npos);
  EXPECT_EQ(text.substr(3), "cd");
  EXPECT_EQ(text.substr(1, 1), "b");
  // A start past the end, 9 in a text of 5 bytes, gives an empty text.
  EXPECT_EQ(text.substr(9), "");
  EXPECT_EQ(text.c_str()[5], '\0');
}

TEST(Text, GrowsKeepsAndGivesUpItsBytes) {
  Text text;
  EXPECT_TRUE(text.empty());
  EXPECT_STREQ(text.c_str(), "");
  // A thousand single appends make the block grow many times over, and the pattern of letters
  // would show a lost byte.
  for (int i = 0; i < 1000; ++i) {
    text += static_cast<char>('a' + i % 26);
  }
  EXPECT_EQ(text.size(), 1000u);
  EXPECT_EQ(text[999], static_cast<char>('a' + 999 % 26));
  Text copy = text;
  // The cast does what std::move does; the source must be left empty, which is checked below.
  Text moved = static_cast<Text &&>(text);
  EXPECT_EQ(copy, moved);
  EXPECT_TRUE(text.empty());
  // Leaves the bytes at 998 and 999: 998 % 26 is 10, a 'k', and 999 % 26 is 11, an 'l'.
  moved.erase_front(998);
  EXPECT_EQ(moved, "kl");
  moved.insert_front('\'');
  EXPECT_EQ(moved, "'kl");
  moved.pop_back();
  moved.shrink_to_fit();
  EXPECT_EQ(moved, "'k");
  moved.clear();
  EXPECT_EQ(moved, "");
}

TEST(Text, ComparesAndSearchesAsBytes) {
  EXPECT_TRUE(Text("a") < Text("ab"));
  EXPECT_TRUE(Text("ab") < Text("b"));
  EXPECT_TRUE(Text("Z") < Text("a"));
  // 0x7A sorts before 0xC3 only if bytes compare as unsigned; as signed chars 0xC3 would be
  // negative.
  EXPECT_TRUE(Text("z") < Text("\xC3\x89"));  // bytes, not letters
  EXPECT_FALSE(Text("a") < Text("a"));
  // The size of 2 takes in the literal's own NUL, so the two differ in length.
  EXPECT_NE(Text("a"), Text("a", 2));
  EXPECT_TRUE(Text("--jobs=3").starts_with("--jobs="));
  EXPECT_FALSE(Text("--job").starts_with("--jobs"));
  EXPECT_EQ(Text("a,b\n").find_first_of(",\n"), 1u);
  EXPECT_EQ(Text("123x").find_first_not_of("0123456789"), 3u);
  EXPECT_EQ(Text("123").find_first_not_of("0123456789"), Text::npos);
  EXPECT_EQ("x" + Text("y") + 'z' + "w", "xyzw");
}

TEST(Text, WritesNumbersAndHashesStably) {
  EXPECT_EQ(number_text(-22), "-22");
  EXPECT_EQ(number_text(0u), "0");
  EXPECT_EQ(number_text(18446744073709551615ULL), "18446744073709551615");
  // Written as a subtraction because 9223372036854775808 alone does not fit a long long.
  EXPECT_EQ(number_text(-9223372036854775807LL - 1), "-9223372036854775808");
  // FNV-1a's own values, so that an order made from them is the same on
  // every platform.
  EXPECT_EQ(hash_of(""), 14695981039346656037ULL);
  EXPECT_EQ(hash_of("a"), 0xAF63DC4C8601EC8CULL);
}

TEST(List, KeepsItsItemsWholeAsItGrows) {
  List<Text> list;
  for (int i = 0; i < 100; ++i) {
    list.push_back(number_text(i) + " of a name long enough to be on the heap");
  }
  ASSERT_EQ(list.size(), 100u);
  EXPECT_EQ(list[57], "57 of a name long enough to be on the heap");
  List<Text> copy = list;
  // Changing the first list must leave the copy with its hundredth item.
  list.pop_back();
  list.shrink_to_fit();
  EXPECT_EQ(list.size(), 99u);
  EXPECT_EQ(copy.back(), "99 of a name long enough to be on the heap");
  List<Text> moved = static_cast<List<Text> &&>(copy);
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(moved.size(), 100u);
  const List<int> numbers = {3, 1, 2};
  EXPECT_EQ(numbers[0] + numbers[1] + numbers[2], 6);
  const char *words[] = {"a", "b"};
  // Built from a pair of pointers, each C string becoming a Text.
  const List<Text> made(words, words + 2);
  EXPECT_EQ(made[1], "b");
}

}  // namespace
