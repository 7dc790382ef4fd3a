// Checks the release's SBOM (sbom.mjs wrote it) against dist/:
//   node packaging/check-sbom.mjs DIST VERSION VALIDATOR LINKS
// VALIDATOR is the folder where packaging/sbom-validator's pinned packages
// are installed (npm ci); LINKS is release.sh's list of the programs each
// file holds ("FILE<TAB>PROGRAM<TAB>LINK" lines). The document must be
// valid CycloneDX 1.5 by @cyclonedx/cyclonedx-library's strict JSON schema;
// it must name every file of DIST (but itself, checksums, signatures and
// keys) and no other, each with its SHA-256; every component must have a
// version and a licence; and every file that holds programs must name
// each of them, and no other, as an application, with what is linked into
// it beside the project's own code; each program that a tarball, .deb,
// RPM, ZIP or wheel holds, with the SHA-256 of the program as it is in that
// archive, and, if it is a Windows program, the DLLs it imports (KERNEL32.dll,
// msvcrt.dll) as libraries the system gives.
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import {
  holdsProgramFiles, importsOf, isAboutTheRelease, programIn, sbomName,
} from './components.mjs';

const [dist, version, validator, links] = process.argv.slice(2);
if (!links) {
  console.error('usage: node check-sbom.mjs DIST VERSION VALIDATOR LINKS');
  process.exit(2);
}
const programsOf = new Map();
for (const line of readFileSync(links, 'utf8').split('\n').filter(Boolean)) {
  const [name, program] = line.split('\t');
  if (!programsOf.has(name)) programsOf.set(name, []);
  programsOf.get(name).push(program);
}
const problems = [];
const file = join(dist, sbomName(version));
const text = readFileSync(file, 'utf8');

const cdx = createRequire(join(resolve(validator), 'package.json'))('@cyclonedx/cyclonedx-library');
// The schema of CycloneDX 1.5, by its version's name.
const errors = await new cdx.Validation.JsonStrictValidator('1.5').validate(text);
if (errors !== null) {
  const list = Array.isArray(errors) ? errors : [errors];
  for (const e of list.slice(0, 10)) {
    problems.push(`not valid CycloneDX 1.5: ${e.instancePath ?? ''} ${e.message ?? JSON.stringify(e)}`);
  }
}

const bom = JSON.parse(text);
const files = readdirSync(dist).filter((name) => !isAboutTheRelease(name, version)).sort();
const named = new Map((bom.components ?? []).filter((c) => c.type === 'file').map((c) => [c.name, c]));
for (const name of files) {
  const entry = named.get(name);
  if (!entry) {
    problems.push(`names no ${name}`);
    continue;
  }
  const sha256 = createHash('sha256').update(readFileSync(join(dist, name))).digest('hex');
  const given = entry.hashes?.find((h) => h.alg === 'SHA-256')?.content;
  if (given !== sha256) problems.push(`${name}: SHA-256 ${given}, but the file's is ${sha256}`);
  const inner = entry.components ?? [];
  if (!inner.some((c) => c.name.startsWith('smfexpand'))) problems.push(`${name}: smfexpand is not in it`);
  const isProgram = /\.(deb|rpm|zip|html|whl)$/.test(name) || /-linux\.tar\.gz$/.test(name);
  const programs = programsOf.get(name) ?? [];
  if (isProgram && !programs.length) problems.push(`${name}: ${links} names no program of it`);
  const applications = inner.filter((c) => c.type === 'application').map((c) => c.name);
  if (programs.length && applications.join(' ') !== programs.join(' ')) {
    problems.push(`${name}: names the programs ${applications.join(', ')}, not ${programs.join(', ')}`);
  }
  for (const c of inner) {
    if (programs.includes(c.name) && !(c.components ?? []).some((l) => l.type === 'library')) {
      problems.push(`${name}: names nothing linked into ${c.name}`);
    }
  }
}
for (const name of files) {
  if (!holdsProgramFiles(name)) continue;
  const entry = named.get(name);
  for (const program of programsOf.get(name) ?? []) {
    const c = (entry?.components ?? []).find((x) => x.type === 'application' && x.name === program);
    if (!c) continue;
    const bytes = programIn(join(dist, name), program);
    if (!bytes?.length) {
      problems.push(`${name}: holds no ${program} to check`);
      continue;
    }
    const hash = createHash('sha256').update(bytes).digest('hex');
    const given = c.hashes?.find((h) => h.alg === 'SHA-256')?.content;
    if (given !== hash) problems.push(`${name}: ${program}'s SHA-256 ${given}, but the one it holds is ${hash}`);
    const system = (c.components ?? []).filter((l) => l.type === 'library' &&
      l.properties?.some((p) => p.name === 'smfexpand:linkage' && p.value.startsWith('shared'))).map((l) => l.name);
    for (const dll of importsOf(bytes, `${program}.exe`)) {
      if (!system.includes(dll)) problems.push(`${name}: ${program} imports ${dll}, which it does not name as the system's`);
    }
  }
}
for (const name of named.keys()) {
  if (!files.includes(name)) problems.push(`names ${name}, which is not in ${dist}`);
}

// Every component, at any depth, with a version and a licence.
function walk(list, where) {
  for (const c of list ?? []) {
    const at = `${where}${c.name ?? '(no name)'}`;
    if (!c.version) problems.push(`${at} has no version`);
    if (c.type !== 'file' && !(c.licenses?.length)) problems.push(`${at} has no licence`);
    walk(c.components, `${at} > `);
  }
}
walk(bom.components, '');
if (!bom.metadata?.component?.version) problems.push('metadata.component has no version');

for (const p of problems) console.error(`check-sbom: ${p}`);
if (problems.length) process.exit(1);
console.log(`${sbomName(version)}: valid CycloneDX 1.5; names all ${files.length} files of dist/, with versions and licences`);
