// Writes the release's SBOM, a CycloneDX 1.5 JSON document:
//   node packaging/sbom.mjs DIST LINKS VERSION
// It names every file of DIST (but checksums, signatures and keys) with its
// SHA-256, and, inside each file that holds programs, each program (an
// application) with the components its link took in (LINKS: lines
// "FILE<TAB>PROGRAM<TAB>LINK MAP OR TRACE", a line for each program of the
// file), with their versions and licences as the build found them
// (components.mjs), the DLLs a Windows program imports from the system, and
// the SHA-256 of each program that a tarball, package, ZIP or wheel holds.
// Reproducible: the one time is SOURCE_DATE_EPOCH's, the serial number is
// made from the document's content, and no build path is written.
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import {
  classify, describe, holdsProgramFiles, importsOf, isAboutTheRelease, loadTable, programIn,
  readLinkInputs, readNeededLibraries, resolveVersions, sbomName,
} from './components.mjs';

const [dist, links, version] = process.argv.slice(2);
const epoch = process.env.SOURCE_DATE_EPOCH;
if (!version || !/^[0-9]+$/.test(epoch ?? '')) {
  console.error('usage: SOURCE_DATE_EPOCH=... node sbom.mjs DIST LINKS VERSION');
  process.exit(2);
}

const table = loadTable();
// FILE -> [{ program, link }], in the order release.sh named them.
const programLinks = new Map();
for (const line of readFileSync(links, 'utf8').split('\n').filter(Boolean)) {
  const [file, program, link] = line.split('\t');
  if (!link) throw new Error(`${links}: not FILE, PROGRAM and LINK: ${line}`);
  if (!programLinks.has(file)) programLinks.set(file, []);
  programLinks.get(file).push({ program, link });
}

// CycloneDX licences: one SPDX identifier, an SPDX expression, or a name.
function licenses(c) {
  if (c.licenceName) return [{ license: { name: c.licenceName } }];
  if (/\s/.test(c.licence)) return [{ expression: c.licence }];
  return [{ license: { id: c.licence } }];
}

const smfexpandLicences = licenses(table.components.smfexpand);

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

function windowsLibrary(ref, dll) {
  return {
    type: 'library',
    'bom-ref': `${ref}#${dll}-system`,
    name: dll,
    version: 'the system\'s',
    scope: 'required',
    licenses: [{ license: { name: 'part of Microsoft Windows' } }],
    properties: [{ name: 'smfexpand:linkage', value: 'shared: the system gives it' }],
  };
}

// PROGRAM of FILE, an application made of the project's own code, holding
// the components its LINK took in beside it, then the shared libraries it
// needs, which the system gives (scope "required", linkage "shared"); with
// its SHA-256 where FILE holds it as a file a user unpacks.
function inside(file, program, link) {
  const ref = `${file}#${program}`;
  const linked = componentsOf(ref, link, readLinkInputs(link), 'static');
  const own = linked.find((c) => c.type === 'application');
  if (!own) throw new Error(`${link} names none of the project's own objects`);
  const needed = readNeededLibraries(link, join(dirname(link), program));
  const entry = {
    ...own,
    'bom-ref': ref,
    name: program,
    components: linked.filter((c) => c !== own)
      .concat(componentsOf(ref, link, needed, 'shared')),
  };
  if (holdsProgramFiles(file)) {
    const bytes = programIn(join(dist, file), program);
    if (!bytes?.length) throw new Error(`${file} holds no ${program}`);
    entry.hashes = [{ alg: 'SHA-256', content: sha256(bytes) }];
    entry.components.push(...importsOf(bytes, `${program}.exe`).map((dll) => windowsLibrary(ref, dll)));
  }
  return entry;
}

function componentsOf(ref, link, inputs, linkage) {
  const { components, unknown } = classify(table, inputs);
  if (unknown.length) {
    throw new Error(`${ref}: ${describe(unknown[0])} is not in notices/components.json`);
  }
  resolveVersions(components, dirname(link), version);
  return components.map((c) => {
    const archives = [...new Set(c.inputs.map((i) => basename(i.path)))].sort();
    const entry = {
      type: c.id === 'smfexpand' ? 'application' : 'library',
      'bom-ref': `${ref}#${c.id}${linkage === 'shared' ? '-shared' : ''}`,
      name: c.name,
      version: c.found.version,
      scope: 'required',
      licenses: licenses(c),
    };
    if (c.found.purls?.length === 1) entry.purl = c.found.purls[0];
    entry.properties = [
      { name: 'smfexpand:linkage', value: linkage === 'shared' ? 'shared: the system gives it' : 'static: in the program' },
      { name: 'smfexpand:linked-from', value: archives.join(' ') },
      { name: 'smfexpand:linked-inputs', value: String(c.inputs.length) },
    ];
    if (c.found.purls?.length > 1) {
      entry.properties.push({ name: 'smfexpand:debian-packages', value: c.found.purls.join(' ') });
    }
    return entry;
  });
}

const files = readdirSync(dist).filter((name) => !isAboutTheRelease(name, version)).sort();
for (const file of programLinks.keys()) {
  if (!files.includes(file)) throw new Error(`${links} names ${file}, which ${dist} lacks`);
}
const components = files.map((file) => {
  const bytes = readFileSync(join(dist, file));
  const programs = programLinks.get(file);
  return {
    type: 'file',
    'bom-ref': `file:${file}`,
    name: file,
    version,
    hashes: [{ alg: 'SHA-256', content: sha256(bytes) }],
    components: programs ? programs.map((p) => inside(file, p.program, p.link)) : [{
      type: 'application', 'bom-ref': `${file}#smfexpand`, name: 'smfexpand (source)',
      version, licenses: smfexpandLicences,
    }],
  };
});

const bom = {
  $schema: 'http://cyclonedx.org/schema/bom-1.5.schema.json',
  bomFormat: 'CycloneDX',
  specVersion: '1.5',
  serialNumber: '',
  version: 1,
  metadata: {
    timestamp: new Date(Number(epoch) * 1000).toISOString().replace(/\.000Z$/, 'Z'),
    tools: { components: [{ type: 'application', name: 'smfexpand packaging/sbom.mjs', version }] },
    component: {
      type: 'application', 'bom-ref': 'smfexpand', name: 'smfexpand', version,
      licenses: smfexpandLicences,
    },
  },
  components,
};
// The serial number: a UUID (version 8, RFC 9562) made from the SHA-256 of
// the document without it, so that one release always gives the same one.
const digest = createHash('sha256').update(JSON.stringify(bom)).digest();
digest[6] = (digest[6] & 0x0f) | 0x80;
digest[8] = (digest[8] & 0x3f) | 0x80;
const hex = digest.subarray(0, 16).toString('hex');
bom.serialNumber = `urn:uuid:${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
writeFileSync(join(dist, sbomName(version)), `${JSON.stringify(bom, null, 2)}\n`);
console.log(`${sbomName(version)}: ${files.length} files`);
