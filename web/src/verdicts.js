// What became of a file, in words: the states an entry ends in, which of
// them need attention, and the reasons a file was not expanded.
import { resultCodes } from './codes.js';
import { formatSize } from './words.js';

export const finalStates = ['expanded', 'refused', 'unreadable', 'cancelled'];

// An entry whose file is done but not expanded: what "show only the files
// that need attention" shows (index.html's rule).
export const needsAttention = (entry) => entry.state !== 'expanded' && finalStates.includes(entry.state);

export const cancelledReason = 'the run was cancelled before this file was copied.';

// The words of a file that was gone or had changed when the page read it:
// each engine says so in words of its own, none of them the page's
// (Chromium's stream "network error", a TypeError, on a page that sends
// nothing; Firefox's AbortError "The operation was aborted.", which sounds
// like a Cancel; WebKit's NotFoundError "The object can not be found
// here."). What the browser said is kept beside them (`browserSaid`).
const goneReason = 'it is a folder, or it was moved, deleted or changed while the page read it.';
const goneErrors = ['NotFoundError', 'NotReadableError', 'AbortError', 'TypeError'];

// Why a file could not be read, from the error's name and message.
export function readFailure(error) {
  if (goneErrors.includes(error.name)) return goneReason;
  if (error.name === 'EncodingError' || error.name === 'SecurityError') {
    return 'the browser would not read this part of what was dropped: choose it with the buttons above instead.';
  }
  if (error.name === 'RangeError' || /allocation/i.test(error.message)) {
    return 'it is too large for the memory this browser gives a page.';
  }
  return error.message || error.name;
}

// What the browser itself said of a read that failed: its error's name and
// message.
export const browserSaid = (error) => [error.name, String(error.message ?? '').trim()].filter(Boolean).join(': ');

// Why a copy failed, from what the pool says.
export function copyFailure(reason) {
  if (reason === 'died') return 'the browser stopped the copy, most likely for want of memory.';
  return /memory|allocation|RangeError/i.test(reason)
    ? 'it is too large for the memory this browser gives a page.' : reason;
}

// Why the tool refused a file, from its code: the README's words of it.
export function refusal(code) {
  const meaning = resultCodes[String(code)];
  return meaning ? `${meaning.plain} ${meaning.advice}`.trim() : '';
}

// Why a file past `largest` bytes, of `size`, is never read.
export const tooLargeReason = (size, largest) => `it is ${formatSize(size)}, and this page copies files of up to ${formatSize(largest)}. The command-line tool copies files of any size.`;
