/*
 * Takes a run from the command line to an exit code: the argument count is checked, both files are
 * opened, the larger buffers are attached, then the streams are copied and closed. A negative code
 * from an earlier stage ends the run before the next one starts.
 */
#include "cli/front_end.h"

#include <cstring>

#include "cli/file_identity.h"
#include "smf/copier.h"

namespace {

// From the build, which has the one version number of the project.
constexpr int kVersionMajor = SMFEXPAND_VERSION_MAJOR;
constexpr int kVersionMinor = SMFEXPAND_VERSION_MINOR;
constexpr int kVersionPatch = SMFEXPAND_VERSION_PATCH;

// Opening DEST truncates it, so DEST must not be SOURCE under any name.
bool are_one_file(const char *source, const char *dest) {
  // Equal spellings are caught by the string comparison even when the path does not exist yet, a
  // case same_existing_file answers with false.
  return std::strcmp(source, dest) == 0 || same_existing_file(source, dest);
}

}  // namespace

ResultCode check_arguments(int argc) {
  if (argc == 3) {
    return RESULT_OK;
  }
  std::printf("smfexpand version %d.%d.%d\n", kVersionMajor, kVersionMinor,
              kVersionPatch);
  std::printf("usage: smfexpand SOURCE DEST\n");
  return ERR_USAGE;
}

ResultCode open_files(char *const argv[], std::FILE *&in, std::FILE *&out) {
  const char *source = argv[1];
  const char *dest = argv[2];
  if (are_one_file(source, dest)) {
    return report(ERR_SAME_FILE, "error: illegal output file\n");
  }
  in = std::fopen(source, "rb");
  if (in == nullptr) {
    return report(ERR_OPEN_INPUT, "error: failed to open input file\n");
  }
  // Opened last, so a SOURCE that cannot be opened leaves an existing DEST untruncated.
  out = std::fopen(dest, "wb");
  if (out == nullptr) {
    return report(ERR_OPEN_OUTPUT, "error: failed to open output file\n");
  }
  return RESULT_OK;
}

ResultCode close_files(std::FILE *in, std::FILE *out) {
  if (std::fclose(in) != 0) {
    return report(ERR_CLOSE_INPUT, "error: failed to close input file\n");
  }
  if (std::fclose(out) != 0) {
    return report(ERR_CLOSE_OUTPUT, "error: failed to close output file\n");
  }
  return RESULT_OK;
}

ResultCode copy_and_close(std::FILE *in, std::FILE *out) {
  const ResultCode copied = copy_midi_file(in, out);
  const ResultCode closed = close_files(in, out);
  // If the copy gives ERR_READ and closing gives ERR_CLOSE_INPUT, ERR_READ is returned.
  return copied < 0 ? copied : closed;
}

ResultCode run_smfexpand(int argc, char *const argv[],
                         StreamBuffer &input_buffer,
                         StreamBuffer &output_buffer) {
  ResultCode rc = check_arguments(argc);
  if (rc < 0) {
    return rc;
  }
  std::FILE *in = nullptr;
  std::FILE *out = nullptr;
  rc = open_files(argv, in, out);
  if (rc < 0) {
    return rc;
  }
  // Without the larger buffers the copy is only slower, so a refusal is
  // not an error.
  std::setvbuf(in, input_buffer, _IOFBF, sizeof input_buffer);
  // setvbuf must come before any other operation on a stream, hence its place between opening and
  // copying.
  std::setvbuf(out, output_buffer, _IOFBF, sizeof output_buffer);
  return copy_and_close(in, out);
}
