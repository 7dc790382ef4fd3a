// Checks that a shipped archive carries the notice of every component its
// program links, reading the program's link:
//   node packaging/check-notices.mjs LABEL LINK NOTICES
// LINK is the build's link map (smfexpand.map) or link trace
// (smfexpand_web.trace); NOTICES is the archive's notices folder, as
// unpacked, or the web page, whose text holds them. It fails on a linked
// component whose licence asks for its notice where the archive lacks it
// (or holds another text), on one whose terms the release does not meet,
// and on an input that notices/components.json does not know.
import { existsSync, readFileSync, statSync } from 'node:fs';
import { basename, join } from 'node:path';
import { classify, loadTable, noticesDir, readLinkInputs } from './components.mjs';

const [label, link, notices] = process.argv.slice(2);
if (!notices) {
  console.error('usage: node check-notices.mjs LABEL LINK NOTICES');
  process.exit(2);
}
const table = loadTable();
const inputs = readLinkInputs(link);
const { components, unknown } = classify(table, inputs);
const problems = [];

const unescapeHtml = (text) =>
  text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
const plain = (text) => text.replace(/\r\n/g, '\n').trim();
// A page, or a folder (which an archive without notices lacks).
const page = existsSync(notices) && statSync(notices).isFile()
  ? unescapeHtml(readFileSync(notices, 'utf8')) : null;

// Whether the archive holds FILE's text, as the repository pins it.
function carries(file) {
  const pinned = plain(readFileSync(join(noticesDir, file), 'utf8'));
  if (page !== null) return page.includes(pinned) ? 'yes' : `its text of ${file}`;
  const held = join(notices, file);
  if (!existsSync(held)) return `notices/${file}`;
  return plain(readFileSync(held, 'utf8')) === pinned ? 'yes' : `the pinned text of notices/${file}`;
}

// What a component gave, by archive: libmingwex.a(gdtoa.o, dmisc.o, +7).
function sample(list) {
  const byFile = new Map();
  for (const i of list) {
    const name = basename(i.path);
    if (!byFile.has(name)) byFile.set(name, []);
    if (i.member) byFile.get(name).push(i.member.replace(/^lib64_lib[a-z0-9_]+?_a-/, ''));
  }
  return [...byFile.entries()].map(([name, members]) => (members.length
    ? `${name}(${members.slice(0, 3).join(', ')}${members.length > 3 ? `, +${members.length - 3}` : ''})`
    : name)).join(', ');
}

if (!components.some((c) => c.terms === 'own')) {
  problems.push(`${link} names none of the project's own objects: not a link of smfexpand`);
}
for (const c of components) {
  const what = `${c.name} (${c.licence ?? c.licenceName}; ${sample(c.inputs)})`;
  if (c.terms === 'own') {
    console.log(`${label}: ${c.name}: the project's own, ${c.inputs.length} inputs`);
  } else if (c.terms === 'notice') {
    const held = carries(c.notice);
    if (held === 'yes') {
      console.log(`${label}: ${c.name} (${c.licence}): notices/${c.notice} held`);
    } else {
      problems.push(`links ${what}, but the archive lacks ${held}`);
    }
  } else if (c.terms === 'waived') {
    console.log(`${label}: ${c.name} (${c.licence ?? c.licenceName}): no notice needed`);
  } else if (c.terms === 'unmet') {
    problems.push(`links ${what}: ${c.reason}`);
  } else {
    problems.push(`components.json gives ${c.id} unknown terms ${c.terms}`);
  }
}
// Inputs no rule knows, one line for each file they came from.
for (const path of new Set(unknown.map((i) => i.path))) {
  const from = unknown.filter((i) => i.path === path);
  problems.push(`links ${path.replace(/[^/]*$/, '')}${sample(from)}, which notices/components.json does not know`);
}
for (const p of problems) console.error(`check-notices: ${label}: ${p}`);
process.exit(problems.length ? 1 : 0);
