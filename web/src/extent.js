// How much of a file a successful copy read: its header and the tracks it
// declares, each by its length. What follows the last of them is left out
// of the copy, and the page says so.

// The byte at each offset of a file held as a Uint8Array or as an array
// of them, its parts in order (reading.js).
function byteAt(bytes) {
  if (!Array.isArray(bytes)) return (at) => bytes[at];
  const starts = [];
  let total = 0;
  for (const part of bytes) {
    starts.push(total);
    total += part.byteLength;
  }
  let i = 0;
  return (at) => {
    if (at < starts[i]) i = 0;
    while (at >= starts[i] + bytes[i].byteLength) i += 1;
    return bytes[i][at - starts[i]];
  };
}

// Only for a file the tool has expanded (code 0): its header and chunks
// are then known to be whole.
export function copiedExtent(bytes) {
  const byte = byteAt(bytes);
  const number = (at, size) => {
    let value = 0;
    for (let k = 0; k < size; k++) value = value * 256 + byte(at + k);
    return value;
  };
  const tracks = number(10, 2);
  let at = 14;
  for (let i = 0; i < tracks; i++) at += 8 + number(at + 4, 4);
  return at;
}
