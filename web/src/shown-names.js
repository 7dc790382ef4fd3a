// A name as the page's elements show it (names.js's shownParts): isolated
// from the text around it, with a left-to-right base, and each part of its
// path isolated on its own, the slashes between them outside, so that
// the parts read left to right, folder before file, whatever their script;
// its bidirectional controls shown as <U+XXXX>, so that none can make it
// read as another name.
import { shownParts } from './names.js';

function leftToRight(text) {
  const bdi = document.createElement('bdi');
  bdi.dir = 'ltr';
  bdi.textContent = text;
  return bdi;
}

export function isolatedName(name) {
  const parts = shownParts(name);
  if (parts.length === 1) return leftToRight(parts[0]);
  const whole = leftToRight('');
  parts.forEach((part, i) => {
    if (i) whole.append('/');
    whole.append(leftToRight(part));
  });
  return whole;
}
