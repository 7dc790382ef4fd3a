// The notice files (in notices/) of the components that a program links,
// one a line, from its link map or trace:
//   node packaging/linked-notices.mjs LINK
// The install rules of the tarballs and the ZIP (cmake/install_notices.cmake)
// and release.sh's wheels put them beside the program; the notices of
// components whose terms the release does not meet, and of inputs no rule
// knows, are for check-notices.mjs to report.
import { classify, loadTable, readLinkInputs } from './components.mjs';

const [link] = process.argv.slice(2);
if (!link) {
  console.error('usage: node linked-notices.mjs LINK');
  process.exit(2);
}
const { components } = classify(loadTable(), readLinkInputs(link));
for (const notice of new Set(components.map((c) => c.notice).filter(Boolean))) {
  console.log(notice);
}
