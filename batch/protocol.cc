/*
 * Turns jobs and replies into bytes and back for both ends of a worker's pipes. The parent sends
 * encode_job's bytes, then calls parse_reply once reply_size is no longer 0; the worker takes jobs
 * with read_job and closes each reply with write_reply_end.
 */
#include "batch/protocol.h"

#include <cinttypes>

namespace {

// Input that ends before the NUL gives false even if some bytes came, so a job cut short is not
// taken.
bool read_field(std::FILE *in, Text &field) {
  field.clear();
  for (int c = std::getc(in); c != EOF; c = std::getc(in)) {
    if (c == '\0') {
      return true;
    }
    field += static_cast<char>(c);
  }
  return false;
}

}  // namespace

Text encode_job(const Job &job) {
  Text bytes;
  for (const Text *field : {&job.source, &job.temporary, &job.final_path}) {
    bytes += *field;
    bytes += '\0';
  }
  bytes += static_cast<char>(job.mode);
  bytes += '\0';
  return bytes;
}

bool read_job(std::FILE *in, Job &job) {
  Text mode;
  if (!read_field(in, job.source) || !read_field(in, job.temporary) ||
      !read_field(in, job.final_path) || !read_field(in, mode) ||
      mode.size() != 1) {
    return false;
  }
  job.mode = static_cast<Mode>(mode[0]);
  // The cast accepts whatever byte came, so the value is checked afterwards.
  return job.mode == Mode::kKeep || job.mode == Mode::kReplace ||
         job.mode == Mode::kCheck;
}

void write_reply_end(std::FILE *out, const Reply &reply) {
  std::fputc('\0', out);
  std::fprintf(out, "%" PRId32 " %" PRIu64 " %" PRIu64 " %c%s\n", reply.code,
               reply.read, reply.written, static_cast<char>(reply.published),
               reply.error.c_str());
  std::fflush(out);
}

std::size_t reply_size(const Text &bytes) {
  const std::size_t end = bytes.find('\0');
  if (end == Text::npos) {
    return 0;
  }
  // The search starts at the NUL because the diagnostic lines before it have newlines of their
  // own.
  const std::size_t line_end = bytes.find('\n', end);
  return line_end == Text::npos ? 0 : line_end + 1;
}

bool parse_reply(const Text &bytes, std::size_t size, Reply &reply) {
  const std::size_t end = bytes.find('\0');
  reply.lines.clear();
  for (std::size_t at = 0; at < end;) {
    std::size_t line_end = bytes.find('\n', at);
    // A last line without a newline ends at the NUL.
    if (line_end == Text::npos || line_end > end) {
      line_end = end;
    }
    Text line = bytes.substr(at, line_end - at);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    reply.lines.push_back(static_cast<Text &&>(line));
    at = line_end + 1;
  }
  // Leaves out the NUL and the final newline: with end 10 and size 20, these are the 8 bytes from
  // 11 to 18.
  const Text figures = bytes.substr(end + 1, size - end - 2);
  char published = 0;
  int consumed = 0;
  // %n is not counted in the result, so 4 is a full match; it marks where the error text starts,
  // spaces included.
  if (std::sscanf(figures.c_str(), "%" SCNd32 " %" SCNu64 " %" SCNu64 " %c%n",
                  &reply.code, &reply.read, &reply.written, &published,
                  &consumed) != 4) {
    return false;
  }
  reply.published = static_cast<Published>(published);
  reply.error = figures.substr(static_cast<std::size_t>(consumed));
  return true;
}
