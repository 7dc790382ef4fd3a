// How much of a file a successful copy read: its header and the tracks it
// declares, each by its length. What follows the last of them is left out
// of the copy, and the page says so.

// Only for a file the tool has expanded (code 0): its header and chunks
// are then known to be whole.
export function copiedExtent(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const tracks = view.getUint16(10);
  let at = 14;
  for (let i = 0; i < tracks; i++) at += 8 + view.getUint32(at + 4);
  return at;
}
