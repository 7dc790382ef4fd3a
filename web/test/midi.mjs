// The bytes of Standard MIDI Files, built for the tests: a header, a
// track, and a large song. Pure: no browser, no file.
export const hex = (text) => Buffer.from(text.replace(/\s+/g, ''), 'hex');
export const header = (tracks) => Buffer.concat([hex('4D546864 00000006 0001'),
  Buffer.from([tracks >> 8, tracks & 0xff]), hex('0060')]);
// A track chunk; `length` may say other than the body's length.
export const track = (body, length = body.length) => {
  const size = Buffer.alloc(4);
  size.writeUInt32BE(length);
  return Buffer.concat([hex('4D54726B'), size, body]);
};

// A file of one note-on and `events` notes relying on running status: at
// 20 million, about a second's copy.
export function largeSong(events) {
  const body = Buffer.alloc(4 + 3 * events + 4);
  hex('00903C40').copy(body, 0);
  for (let i = 0; i < events; i++) body.set([0x00, 0x3c, 0x40], 4 + 3 * i);
  hex('00FF2F00').copy(body, 4 + 3 * events);
  return Buffer.concat([header(1), track(body)]);
}
