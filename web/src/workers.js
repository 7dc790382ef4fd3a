// Workers made from a script the page embeds (a <script type="text/plain">
// whose text `source()` gives, asked when the first worker is made). One
// object URL is made for the script and kept: making one is a call to
// Chromium's browser process that waits behind all it has to do, which
// just after a large folder was read is most of a second.
export function workerMaker(source) {
  let url = null;
  return () => {
    url ??= URL.createObjectURL(new Blob([source()], { type: 'text/javascript' }));
    return new Worker(url);
  };
}
