/*
 * Sends jobs and a reply through a temporary file in place of a pipe and checks that they come
 * back unchanged. Both tests put more bytes after the first message, to show that reading stops at
 * its end.
 */
#include "batch/protocol.h"

#include <gtest/gtest.h>

#include "batch/text_printing.h"

#include <cstdio>

namespace {

TEST(Protocol, AJobCrossesAPipeWhateverItsNamesHold) {
  // The source path holds quotes, a newline and a four-byte UTF-8 character, none of which may end
  // the field.
  const Job sent{"in/a \"b\"\n\xF0\x9F\x8E\xB5.mid", "out/.tmp", "out/x y.mid",
                 Mode::kReplace};
  std::FILE *pipe = std::tmpfile();
  ASSERT_NE(pipe, nullptr);
  // The second job's empty final path must still count as a field, or its mode would be read from
  // the wrong place.
  const Text bytes =
      encode_job(sent) + encode_job(Job{"s", "t", "", Mode::kCheck});
  std::fwrite(bytes.data(), 1, bytes.size(), pipe);
  std::rewind(pipe);
  Job got;
  ASSERT_TRUE(read_job(pipe, got));
  EXPECT_EQ(got.source, sent.source);
  EXPECT_EQ(got.temporary, sent.temporary);
  EXPECT_EQ(got.final_path, sent.final_path);
  EXPECT_EQ(got.mode, Mode::kReplace);
  ASSERT_TRUE(read_job(pipe, got));
  EXPECT_EQ(got.mode, Mode::kCheck);
  EXPECT_FALSE(read_job(pipe, got));
  std::fclose(pipe);
}

TEST(Protocol, AReplyIsTheCopiersLinesThenItsFigures) {
  std::FILE *pipe = std::tmpfile();
  ASSERT_NE(pipe, nullptr);
  // One line ends in CRLF and the other in LF; both must come back bare.
  std::fputs("error: failed to fgetc\r\nerror: failed to output header\n",
             pipe);
  Reply sent;
  sent.code = -8;
  // Too large for 32 bits, so a narrowed count would show.
  sent.read = 5000000000ull;
  sent.written = 7;
  sent.published = Published::kFailed;
  sent.error = "No space left on device";
  write_reply_end(pipe, sent);
  std::fputs("error: next", pipe);
  const long size = std::ftell(pipe);
  std::rewind(pipe);
  Text bytes(static_cast<std::size_t>(size), '\0');
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), pipe), bytes.size());
  std::fclose(pipe);

  const std::size_t end = reply_size(bytes);
  ASSERT_NE(end, 0u);
  EXPECT_EQ(bytes.substr(end), "error: next");
  // One byte short, the reply lacks its closing newline and must count as incomplete.
  EXPECT_EQ(reply_size(bytes.substr(0, end - 1)), 0u);
  Reply got;
  ASSERT_TRUE(parse_reply(bytes, end, got));
  EXPECT_EQ(got.lines, (List<Text>{"error: failed to fgetc",
                                   "error: failed to output header"}));
  EXPECT_EQ(got.code, -8);
  EXPECT_EQ(got.read, 5000000000ull);
  EXPECT_EQ(got.written, 7u);
  EXPECT_EQ(got.published, Published::kFailed);
  EXPECT_EQ(got.error, "No space left on device");
}

}  // namespace
