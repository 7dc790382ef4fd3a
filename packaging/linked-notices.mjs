// The notice files (in notices/) of the components that the programs of
// one package link, one a line, from their link maps or traces:
//   node packaging/linked-notices.mjs LINK...
// The install rules of the tarballs and the ZIP (cmake/install_notices.cmake)
// and release.sh's wheels put them beside the program; the notices of
// components whose terms the release does not meet, and of inputs no rule
// knows, are for check-notices.mjs to report.
import { classify, loadTable, readLinkInputs } from './components.mjs';

const links = process.argv.slice(2);
if (!links.length) {
  console.error('usage: node linked-notices.mjs LINK...');
  process.exit(2);
}
const { components } = classify(loadTable(), links.flatMap(readLinkInputs));
for (const notice of new Set(components.map((c) => c.notice).filter(Boolean))) {
  console.log(notice);
}
