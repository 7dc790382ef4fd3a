// Random valid files, each encoded twice by the tests' own encoder.
// Copying the running-status encoding must give exactly the full one.
#include <gtest/gtest.h>

#include "smf/copier.h"
#include "tests/support/fake_file.h"
#include "tests/support/midi_generator.h"
#include "tests/support/stdout_capture.h"

namespace {

TEST(RunningStatusProperty, CopyOfCompactEncodingIsFullEncoding) {
  Generator generator(20261222);
  int files_with_running_status = 0;
  for (int file = 0; file < 3000; ++file) {
    const EncodedFile encoded = generate_file(generator);
    const std::string &compact = encoded.compact;
    const std::string &full = encoded.full;
    // Adds 1 when the two encodings differ; a file where they are equal would pass even if the
    // copier expanded nothing.
    files_with_running_status += compact != full;

    FakeFile source{compact};
    FakeFile dest;
    std::FILE *in = open_fake(source, "rb", true);
    std::FILE *out = open_fake(dest, "wb", true);
    StdoutCapture capture;
    const ResultCode code = copy_midi_file(in, out);
    // Both streams are closed before dest.data is compared, since a stream may hold written bytes
    // back until fclose.
    std::fclose(in);
    std::fclose(out);
    const std::string printed = capture.text();

    ASSERT_EQ(code, RESULT_OK) << "file " << file << ": " << printed;
    ASSERT_EQ(printed, "") << "file " << file;
    ASSERT_EQ(dest.data, full) << "file " << file;
  }
  // Keeps the test from passing emptily: more than half of the 3000 files must really have had
  // status bytes to restore.
  EXPECT_GT(files_with_running_status, 1500);
}

}  // namespace
