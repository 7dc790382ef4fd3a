#include "batch/worker.h"

#include <cstdio>
#include <cstdlib>

#include "batch/files.h"
#include "batch/system.h"
#include "cli/front_end.h"
#include "smf/copier.h"

namespace {

struct Buffers {
  StreamBuffer input;
  StreamBuffer output;
};

// The steps of smfexpand's run after its argument check, measuring the
// bytes moved before the streams are closed. A worker goes on to other
// files, so it closes an output that a failed close of the input leaves
// open; the process end would flush it into the next copy's buffer.
ResultCode copy_measured(const Job &job, Buffers &buffers, Reply &reply) {
  Text program = "smfexpand";
  Text source = job.source;
  Text dest = job.temporary;
  char *const argv[] = {program.data(), source.data(), dest.data(), nullptr};
  std::FILE *in = nullptr;
  std::FILE *out = nullptr;
  const ResultCode opened = open_files(argv, in, out);
  if (opened < 0) {
    if (in != nullptr) {
      std::fclose(in);
    }
    return opened;
  }
  std::setvbuf(in, buffers.input, _IOFBF, sizeof buffers.input);
  std::setvbuf(out, buffers.output, _IOFBF, sizeof buffers.output);
  const ResultCode copied = copy_midi_file(in, out);
  reply.read = stream_position(in);
  reply.written = stream_position(out);
  const ResultCode closed = close_files(in, out);
  if (closed == ERR_CLOSE_INPUT) {
    std::fclose(out);
  }
  return copied < 0 ? copied : closed;
}

// Some other run may have made the final name since the plan was made:
// what it holds is kept, as any existing output is.
void publish(const Job &job, Reply &reply) {
  bool exists = false;
  if (publish_file(job.temporary, job.final_path, job.mode == Mode::kReplace,
                   exists, reply.error)) {
    reply.published = Published::kYes;
    return;
  }
  reply.published = exists ? Published::kExisted : Published::kFailed;
  remove_file(job.temporary);
}

Reply copy_with(const Job &job, Buffers &buffers) {
  Reply reply;
  reply.code = copy_measured(job, buffers, reply);
  std::fflush(stdout);
  if (reply.code == RESULT_OK && job.mode != Mode::kCheck) {
    publish(job, reply);
  } else {
    remove_file(job.temporary);
  }
  return reply;
}

// The two stream buffers of a copy, too large for a frame on the stack.
Buffers *new_buffers() {
  auto *buffers = static_cast<Buffers *>(std::malloc(sizeof(Buffers)));
  if (buffers == nullptr) {
    std::abort();
  }
  return buffers;
}

}  // namespace

Reply copy_job(const Job &job) {
  Buffers *buffers = new_buffers();
  Reply reply = copy_with(job, *buffers);
  std::free(buffers);
  return reply;
}

int serve_jobs() {
  ignore_interrupts();
  use_binary_standard_streams();
  Buffers *buffers = new_buffers();
  Job job;
  while (read_job(stdin, job)) {
    write_reply_end(stdout, copy_with(job, *buffers));
  }
  std::free(buffers);
  return 0;
}
