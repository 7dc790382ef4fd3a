/*
 * Holds the wording of the codes to the README's table and checks how codes are sorted into
 * results. Each code is made into the full table row it should have, and that row is searched for
 * in the README's text.
 */
#include "batch/outcome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The README's table of exit codes, as "| −8 | 248 | meaning |" rows.
std::string readme() {
  std::ifstream in(SMFEXPAND_README, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened leaves the text empty, and the search for the table's heading
  // then fails first.
  text << in.rdbuf();
  return text.str();
}

// For −8 the row starts "| −8 | 248 |", as -8 & 0xFF is 248. The minus is the UTF-8 sign U+2212,
// not the ASCII hyphen that to_string would write.
std::string table_row(ResultCode code) {
  const std::string minus = "\xE2\x88\x92";
  return "| " + (code < 0 ? minus + std::to_string(-code) : "0") + " | " +
         std::to_string(code & 0xFF) + " | " + code_meaning(code) + " |\n";
}

TEST(CodeMeaning, IsTheReadmesWordForEveryCode) {
  const std::string text = readme();
  ASSERT_NE(text.find("| Code | `$?` | Meaning |"), std::string::npos);
  // Codes run downwards without gaps to ERR_CLOSE_OUTPUT; one added below it needs a new bound
  // here.
  for (ResultCode code = RESULT_OK; code >= ERR_CLOSE_OUTPUT; --code) {
    EXPECT_NE(text.find(table_row(code)), std::string::npos) << table_row(code);
  }
  EXPECT_STREQ(code_meaning(ERR_CLOSE_OUTPUT - 1), "");
}

TEST(ResultOfCode, TellsTheFileFromItsInputAndItsOutput) {
  EXPECT_EQ(result_of_code(RESULT_OK), Result::kExpanded);
  EXPECT_EQ(result_of_code(ERR_OPEN_INPUT), Result::kUnreadable);
  EXPECT_EQ(result_of_code(ERR_CLOSE_INPUT), Result::kUnreadable);
  for (const ResultCode code :
       {ERR_OPEN_OUTPUT, ERR_WRITE, ERR_GET_START_POS, ERR_GET_END_POS,
        ERR_SET_START_POS, ERR_SET_END_POS, ERR_CLOSE_OUTPUT}) {
    EXPECT_EQ(result_of_code(code), Result::kUnwritable) << code;
  }
  for (const ResultCode code :
       {ERR_NOT_SMF, ERR_HEADER_SIZE, ERR_FORMAT, ERR_READ, ERR_TRACK_ID,
        ERR_TRACK_SIZE, ERR_TRACK_OVERFLOW, ERR_VARLEN, ERR_UNREAD,
        ERR_RUNNING_STATUS, ERR_EVENT_TYPE}) {
    EXPECT_EQ(result_of_code(code), Result::kRefused) << code;
  }
}

}  // namespace
