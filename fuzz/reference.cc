#include "fuzz/reference.h"

#include <optional>
#include <utility>

#include "smf/copier.h"
#include "tests/support/fake_file.h"
#include "tests/support/smf_bytes.h"

namespace {

// A cursor over the input; reading past the end is the failure to report.
struct Input {
  const std::uint8_t *data;
  std::size_t size;
  std::size_t at = 0;
  bool next(std::uint8_t &byte) {
    if (at == size) {
      return false;
    }
    byte = data[at++];
    return true;
  }
};

// Copies `count` bytes; false when the input ends first.
bool copy(Input &in, std::string &out, std::size_t count) {
  // Bytes copied before the input ran out stay in `out`, as part of the expected partial output.
  std::uint8_t byte = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!in.next(byte)) {
      return false;
    }
    out.push_back(static_cast<char>(byte));
  }
  return true;
}

// Copies a variable-length quantity of at most 4 bytes, its value in
// `value`.
ResultCode copy_varlen(Input &in, std::string &out, std::uint32_t &value) {
  value = 0;
  std::uint8_t byte = 0;
  for (int i = 0; i < 4; ++i) {
    if (!in.next(byte)) {
      return ERR_READ;
    }
    out.push_back(static_cast<char>(byte));
    // Each byte adds seven bits, high group first: 81 48 gives 1, then (1 << 7) | 0x48 = 200.
    value = (value << 7) | (byte & 0x7Fu);
    if (byte < 0x80) {
      return RESULT_OK;
    }
  }
  return ERR_VARLEN;
}

// One track body: the code, with `out` holding what was written.
ResultCode expand_body(Input &in, std::string &out, std::uint32_t length) {
  const std::size_t body_start = in.at;
  // A status of 0xF0 or above means that no running status is in force, so a track that opens with
  // a data byte ends in ERR_RUNNING_STATUS. System exclusive and meta events leave the same state
  // behind them.
  std::uint8_t status = 0xF0;
  auto read_so_far = [&] { return in.at - body_start; };
  // The track length counts input bytes, not output: the body 00 C0 01 00 02 has length 5 but
  // expands to 6 bytes.
  while (read_so_far() < length) {
    std::uint32_t value = 0;
    if (const ResultCode code = copy_varlen(in, out, value);
        code != RESULT_OK) {
      return code;  // the delta time
    }
    if (in.at == in.size) {
      return ERR_READ;
    }
    if (in.data[in.at] >= 0x80) {
      status = in.data[in.at++];
    } else if (status >= 0xF0) {
      return ERR_RUNNING_STATUS;
    }
    // Written before the type is checked, so an unsupported status such as 0xF8 is already in the
    // output when ERR_EVENT_TYPE is returned.
    out.push_back(static_cast<char>(status));
    if (status < 0xF0) {
      const int data_bytes = (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
      if (!copy(in, out, data_bytes)) {
        return ERR_READ;
      }
      continue;
    }
    if (status != 0xF0 && status != 0xF7 && status != 0xFF) {
      return ERR_EVENT_TYPE;
    }
    if (status == 0xFF && !copy(in, out, 1)) {
      return ERR_READ;
    }
    if (const ResultCode code = copy_varlen(in, out, value);
        code != RESULT_OK) {
      return code;  // the length of a system exclusive or meta event
    }
    if (!copy(in, out, value)) {
      return ERR_READ;
    }
  }
  // An event may run past the stated length; that shows only here, after its bytes have been
  // written.
  return read_so_far() == length ? RESULT_OK : ERR_TRACK_SIZE;
}

// Parses one expanded track body: every event must carry its status.
bool is_expanded_body(const std::string &s, std::size_t at, std::size_t end) {
  while (at < end) {
    if (!varlen_at(s, at, end) || at == end) {
      return false;
    }
    const auto status = static_cast<std::uint8_t>(s[at++]);
    if (status < 0x80) {
      return false;
    }
    if (status < 0xF0) {
      // This step may pass `end`; the loop then stops and the final comparison fails.
      at += (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
      continue;
    }
    if (status == 0xFF) {
      ++at;
    }
    if (at > end) {
      return false;
    }
    const std::optional<std::uint32_t> length = varlen_at(s, at, end);
    if (!length) {
      return false;
    }
    at += *length;
  }
  return at == end;
}

// How many events of the input track body from `at` to `end` borrow the
// status of the one before: the bytes the expansion adds to that track.
std::optional<std::size_t> running_status_events(const std::string &s,
                                                 std::size_t at,
                                                 std::size_t end) {
  std::size_t borrowed = 0;
  std::uint8_t status = 0;
  while (at < end) {
    if (!varlen_at(s, at, end) || at == end) {
      return std::nullopt;
    }
    if (static_cast<std::uint8_t>(s[at]) >= 0x80) {
      status = static_cast<std::uint8_t>(s[at++]);
    } else if (status >= 0x80 && status < 0xF0) {
      ++borrowed;
    } else {
      return std::nullopt;
    }
    if (status < 0xF0) {
      at += (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
      continue;
    }
    at += status == 0xFF ? 1 : 0;
    const std::optional<std::uint32_t> length =
        at < end ? varlen_at(s, at, end) : std::nullopt;
    if (!length) {
      return std::nullopt;
    }
    at += *length;
    status = 0;
  }
  return at == end ? std::optional<std::size_t>(borrowed) : std::nullopt;
}

// Each track length written, held to the bytes its track must have: the
// input track's bytes and one status byte for each event that borrowed one.
std::string check_track_lengths(const std::string &input,
                                const std::string &output) {
  std::size_t in_at = 14;
  std::size_t out_at = 14;
  const std::uint32_t tracks = big_endian_at(output, 10, 2);
  for (std::uint32_t t = 0; t < tracks; ++t) {
    const std::size_t in_end = in_at + 8 + big_endian_at(input, in_at + 4, 4);
    const std::optional<std::size_t> borrowed =
        running_status_events(input, in_at + 8, in_end);
    const std::uint32_t written = big_endian_at(output, out_at + 4, 4);
    if (!borrowed || written != in_end - in_at - 8 + *borrowed) {
      return "track " + std::to_string(t) + " length " +
             std::to_string(written) + " is not its track's bytes";
    }
    in_at = in_end;
    out_at += 8 + written;
  }
  return "";
}

// Copies `input` with the copier, through streams in memory.
std::pair<ResultCode, std::string> run_copier(const std::string &input) {
  FakeFile source{input};
  FakeFile dest;
  std::FILE *in = open_fake(source, "rb", true);
  std::FILE *out = open_fake(dest, "wb", true);
  const ResultCode code = copy_midi_file(in, out);
  std::fclose(in);
  std::fclose(out);
  return {code, dest.data};
}

}  // namespace

Expected expand_in_memory(const std::uint8_t *input, std::size_t size) {
  Input in{input, size};
  std::string out;
  const std::size_t field_end[] = {4, 8, 10, 12, 14};
  for (std::size_t end : field_end) {
    // The table holds end offsets, and `out` starts empty, so the steps copy 4, 4, 2, 2 and 2
    // bytes.
    if (!copy(in, out, end - out.size())) {
      return {ERR_READ, out};
    }
    if (end == 4 && big_endian_at(out, 0, 4) != 0x4D546864) {
      return {ERR_NOT_SMF, out};
    }
    if (end == 8 && big_endian_at(out, 4, 4) != 6) {
      return {ERR_HEADER_SIZE, out};
    }
    if (end == 10 && big_endian_at(out, 8, 2) > 1) {
      return {ERR_FORMAT, out};
    }
  }
  const std::uint32_t tracks = big_endian_at(out, 10, 2);
  for (std::uint32_t t = 0; t < tracks; ++t) {
    if (!copy(in, out, 4)) {
      return {ERR_READ, out};
    }
    if (big_endian_at(out, out.size() - 4, 4) != 0x4D54726B) {
      return {ERR_TRACK_ID, out};
    }
    const std::size_t length_at = out.size();
    if (!copy(in, out, 4)) {
      return {ERR_READ, out};
    }
    const std::uint32_t length = big_endian_at(out, length_at, 4);
    const ResultCode code = expand_body(in, out, length);
    if (code != RESULT_OK) {
      return {code, out};
    }
    // Leaves out the four bytes of the length field itself. The field is rewritten only after the
    // whole body succeeds, so a failed track keeps the input's length; 300 written bytes become 00
    // 00 01 2C.
    const std::size_t written = out.size() - length_at - 4;
    for (int i = 0; i < 4; ++i) {
      out[length_at + i] = static_cast<char>(written >> (24 - 8 * i));
    }
  }
  return {RESULT_OK, out};
}

std::string check_copy(const std::uint8_t *input, std::size_t size,
                       ResultCode code, const std::string &output) {
  const Expected expected = expand_in_memory(input, size);
  if (code != expected.code) {
    return "code " + std::to_string(code) + ", expected " +
           std::to_string(expected.code);
  }
  if (output != expected.output) {
    return "output differs from the expected " +
           std::to_string(expected.output.size()) + " bytes";
  }
  if (code != RESULT_OK) {
    return code < -22 || code > -1 ? "code outside the table" : "";
  }
  // The output on its own: a header, then tracks whose lengths match their
  // bodies and whose events all carry a status byte.
  const std::uint32_t tracks =
      output.size() >= 14 ? big_endian_at(output, 10, 2) : 0;
  std::size_t at = 14;
  for (std::uint32_t t = 0; t < tracks; ++t) {
    if (at + 8 > output.size()) {
      return "track " + std::to_string(t) + " missing";
    }
    const std::size_t end = at + 8 + big_endian_at(output, at + 4, 4);
    if (end > output.size() || !is_expanded_body(output, at + 8, end)) {
      return "track " + std::to_string(t) + " not expanded or mis-sized";
    }
    at = end;
  }
  if (at != output.size()) {
    return "bytes after the last track";
  }
  return check_track_lengths(std::string(input, input + size), output);
}

std::string copy_and_check(const std::uint8_t *input, std::size_t size) {
  const auto [code, copied] = run_copier(std::string(input, input + size));
  if (std::string wrong = check_copy(input, size, code, copied);
      !wrong.empty() || code != RESULT_OK) {
    return wrong;
  }
  // A copy has no running status left to expand: copying it again must
  // give it back unchanged.
  const auto [again, twice] = run_copier(copied);
  if (again != RESULT_OK || twice != copied) {
    return "a second expansion changes the copy (code " +
           std::to_string(again) + ")";
  }
  return "";
}
