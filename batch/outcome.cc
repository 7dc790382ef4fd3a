/*
 * Turns codes and kinds into the results and words that a report needs, by plain switches that
 * keep no state. A copy's code goes through result_of_code for its broad result and through
 * code_meaning for the exact cause, while an item that was not copied gets its words from
 * skip_reason. The returned strings are literals, so they stay valid for the whole run and must
 * not be freed.
 */
#include "batch/outcome.h"

Result result_of_code(ResultCode code) {
  switch (code) {
    case RESULT_OK:
      return Result::kExpanded;
    case ERR_OPEN_INPUT:
    case ERR_CLOSE_INPUT:
      return Result::kUnreadable;
    case ERR_OPEN_OUTPUT:
    case ERR_WRITE:
    case ERR_GET_START_POS:
    case ERR_GET_END_POS:
    case ERR_SET_START_POS:
    case ERR_SET_END_POS:
    case ERR_CLOSE_OUTPUT:
      return Result::kUnwritable;
    // Whatever is not listed counts as refused, including codes unknown here, so a new input or
    // output failure needs its own case above. ERR_READ lands here too: it also stands for input
    // that ends too soon, which is a matter of what the file holds.
    default:
      return Result::kRefused;
  }
}

const char *result_word(Result result) {
  switch (result) {
    case Result::kExpanded:
      return "expanded";
    case Result::kRefused:
      return "refused";
    case Result::kUnreadable:
      return "could not be read";
    case Result::kUnwritable:
      return "could not be written";
    case Result::kKept:
      return "kept";
    case Result::kCancelled:
      return "cancelled";
    case Result::kSkipped:
      return "skipped";
    // There is no default case, so a compiler that warns of unhandled enumerators can point out a
    // new Result that has no word yet.
    case Result::kPending:
      break;
  }
  return "still to do";
}

// The test looks up these words in the README's table exactly as they stand, so a change here
// needs the same change there.
const char *code_meaning(ResultCode code) {
  switch (code) {
    case RESULT_OK:
      return "success";
    case ERR_USAGE:
      return "wrong number of arguments (version and usage printed)";
    case ERR_SAME_FILE:
      return "SOURCE and DEST name the same file (any spelling of it)";
    case ERR_OPEN_INPUT:
      return "SOURCE cannot be opened for reading";
    case ERR_OPEN_OUTPUT:
      return "DEST cannot be opened for writing";
    case ERR_NOT_SMF:
      return "the file does not begin with `MThd`";
    case ERR_HEADER_SIZE:
      return "the header chunk's length is not 6";
    case ERR_FORMAT:
      return "the format is neither 0 nor 1";
    case ERR_READ:
      return "a byte cannot be read: end of input or read error";
    case ERR_WRITE:
      return "a byte cannot be written";
    case ERR_TRACK_ID:
      return "a declared track does not begin with `MTrk`";
    case ERR_GET_START_POS:
      return "the output position of a track's length field cannot be saved "
             "(DEST not seekable)";
    case ERR_TRACK_SIZE:
      return "a track's events do not end exactly at its declared length";
    case ERR_TRACK_OVERFLOW:
      return "a rewritten track would be longer than 2^32 − 1 bytes";
    case ERR_GET_END_POS:
      return "the output position after a track cannot be saved";
    case ERR_SET_START_POS:
      return "the output cannot be repositioned at a track's length field";
    case ERR_SET_END_POS:
      return "the output cannot be repositioned after a track";
    case ERR_VARLEN:
      return "a variable-length quantity runs past 4 bytes";
    case ERR_UNREAD:
      return "a data byte cannot be pushed back onto the input";
    case ERR_RUNNING_STATUS:
      return "running status where no channel status is in force (first "
             "event of a track, or after a system exclusive or meta event)";
    case ERR_EVENT_TYPE:
      return "an unsupported status byte: 0xF1 to 0xF6 or 0xF8 to 0xFE";
    case ERR_CLOSE_INPUT:
      return "closing SOURCE fails";
    case ERR_CLOSE_OUTPUT:
      return "closing DEST fails (for example, the disk is full)";
    // An unknown code gives an empty string and not a null pointer, so the result can be printed
    // or joined to other text without a check.
    default:
      return "";
  }
}

const char *skip_reason(Kind kind) {
  switch (kind) {
    case Kind::kNotMidi:
      return "not named as a MIDI file (.mid, .midi, .smf, .kar)";
    case Kind::kCompanion:
      return "a macOS companion file (._), not a MIDI file";
    case Kind::kLink:
      return "a symbolic link, not followed";
    case Kind::kSpecial:
      return "neither a file nor a folder";
    case Kind::kDestination:
      return "the output folder itself, left out";
    case Kind::kUnlistable:
      return "the folder's entries could not be read";
    // Kinds with no reason to give, such as kFile and kFolder, end here.
    default:
      return "";
  }
}
