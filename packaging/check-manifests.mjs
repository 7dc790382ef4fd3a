// Checks the package managers' manifests that manifests.mjs wrote:
//   node packaging/check-manifests.mjs MANIFESTS DIST VERSION HOMEPAGE DOWNLOAD_URL PROGRAMS UNPACKED VALIDATOR
// MANIFESTS is the folder of winget/ and scoop/ (DIST/manifests); UNPACKED
// the Windows ZIP unpacked into a folder of its own, as Scoop unpacks it;
// VALIDATOR the folder where packaging/manifest-validator's pinned packages
// are installed (npm ci). Each winget file must parse as YAML and be valid
// by its schema of 1.12.0, and the Scoop manifest by Scoop's schema.json
// (the copies in packaging/schemas/, with their licences); their hashes
// must be the ZIP's, their addresses the download address joined with its
// name, their version and home the release's; every program of PROGRAMS
// (the Windows build's programs.txt) must be a portable command of winget's
// and a bin of Scoop's, and every file they name must be in the ZIP where
// they say; the oldest Windows must be the one the README names.
import { createHash } from 'node:crypto';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const [manifests, dist, version, homepage, download, programsFile, unpacked, validator] = process.argv.slice(2);
if (!validator) {
  console.error('usage: node check-manifests.mjs MANIFESTS DIST VERSION HOMEPAGE DOWNLOAD_URL PROGRAMS UNPACKED VALIDATOR');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(resolve(validator), 'package.json'));
const Ajv = require('ajv');
const YAML = require('yaml');
const problems = [];
const schema = (file) => JSON.parse(readFileSync(join(here, 'schemas', file), 'utf8'));
// The schemas name formats and keywords of their own; their types,
// patterns, enums and properties are what is checked.
const ajv = new Ajv({ strict: false, allErrors: true, validateFormats: false });
const validate = (what, file, data) => {
  const check = ajv.compile(schema(file));
  if (!check(data)) {
    for (const e of check.errors.slice(0, 5)) {
      problems.push(`${what}: not valid by ${file}: ${e.instancePath || '/'} ${e.message}${e.params?.additionalProperty ? ` (${e.params.additionalProperty})` : ''}`);
    }
  }
};

const programs = readFileSync(programsFile, 'utf8').split('\n').filter(Boolean);
const folder = `smfexpand-${version}-win64`;
const zip = `${folder}.zip`;
const sha256 = createHash('sha256').update(readFileSync(join(dist, zip))).digest('hex');
const url = `${download.replace(/\/*$/, '/')}${zip}`;
const expect = (what, got, want) => {
  if (got !== want) problems.push(`${what} is ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
};

// winget: one manifest of three files, each by its type's schema.
const wingetDir = join(manifests, 'winget');
const byType = {};
for (const name of readdirSync(wingetDir).sort()) {
  let data;
  try {
    data = YAML.parse(readFileSync(join(wingetDir, name), 'utf8'));
  } catch (e) {
    problems.push(`winget/${name}: not YAML: ${e.message}`);
    continue;
  }
  const type = data?.ManifestType;
  if (!['version', 'installer', 'defaultLocale'].includes(type)) {
    problems.push(`winget/${name}: ManifestType ${type}`);
    continue;
  }
  byType[type] = data;
  validate(`winget/${name}`, `winget-1.12.0/manifest.${type}.1.12.0.json`, data);
  expect(`winget/${name}: ManifestVersion`, data.ManifestVersion, '1.12.0');
  expect(`winget/${name}: PackageVersion`, data.PackageVersion, version);
}
for (const type of ['version', 'installer', 'defaultLocale']) {
  if (!byType[type]) problems.push(`winget/ has no ${type} manifest`);
}
const ids = new Set(Object.values(byType).map((d) => d.PackageIdentifier));
if (ids.size !== 1) problems.push(`winget/'s files name the packages ${[...ids].join(', ')}`);
const installer = byType.installer ?? {};
const installers = installer.Installers ?? [];
if (installers.length !== 1) problems.push(`winget's installer manifest has ${installers.length} installers, not the ZIP alone`);
for (const i of installers) {
  expect('winget: InstallerSha256', i.InstallerSha256?.toLowerCase(), sha256);
  expect('winget: InstallerUrl', i.InstallerUrl, url);
  expect('winget: Architecture', i.Architecture, 'x64');
}
expect('winget: InstallerType', installer.InstallerType, 'zip');
expect('winget: NestedInstallerType', installer.NestedInstallerType, 'portable');
const nested = installer.NestedInstallerFiles ?? [];
expect('winget: its portable commands', nested.map((n) => n.PortableCommandAlias).join(' '), programs.join(' '));
for (const n of nested) {
  if (!existsSync(join(unpacked, ...String(n.RelativeFilePath).split('\\')))) {
    problems.push(`winget: the ZIP holds no ${n.RelativeFilePath}`);
  }
}
// The README's oldest Windows, by the build number of its version.
const builds = { 1903: '18362', 1909: '18363', 2004: '19041' };
const readme = readFileSync(join(here, '..', 'README.md'), 'utf8');
const oldest = /Windows 10 version ([0-9]{4}) and later/.exec(readme)?.[1];
if (!builds[oldest]) problems.push(`the README names no Windows 10 version this check knows (${oldest})`);
expect('winget: MinimumOSVersion', installer.MinimumOSVersion, `10.0.${builds[oldest]}.0`);
const locale = byType.defaultLocale ?? {};
expect('winget: PackageUrl', locale.PackageUrl, homepage);
expect('winget: License', locale.License, 'MIT');

// Scoop: by its schema, its hash the ZIP's, and every bin where Scoop,
// having unpacked the ZIP and taken extract_dir, looks for it.
const scoop = JSON.parse(readFileSync(join(manifests, 'scoop', 'smfexpand.json'), 'utf8'));
validate('scoop/smfexpand.json', 'scoop/schema.json', scoop);
expect('scoop: version', scoop.version, version);
expect('scoop: hash', scoop.hash, sha256);
expect('scoop: url', scoop.url, url);
expect('scoop: homepage', scoop.homepage, homepage);
expect('scoop: license', scoop.license, 'MIT');
const bins = [scoop.bin ?? []].flat();
expect('scoop: bin', bins.join(' '), programs.map((p) => `${p}.exe`).join(' '));
for (const bin of bins) {
  if (!existsSync(join(unpacked, scoop.extract_dir ?? '', bin))) {
    problems.push(`scoop: the ZIP unpacked holds no ${scoop.extract_dir}/${bin}`);
  }
}
// autoupdate gives this release's address and folder for its version.
const given = (text) => String(text ?? '').split('$version').join(version);
expect('scoop: autoupdate.url for this version', given(scoop.autoupdate?.url), url);
expect('scoop: autoupdate.extract_dir for this version', given(scoop.autoupdate?.extract_dir), folder);
const regex = new RegExp(scoop.checkver?.regex ?? '^$');
expect('scoop: checkver.regex on the ZIP\'s name', regex.exec(zip)?.[1], version);

for (const p of problems) console.error(`check-manifests: ${p}`);
if (problems.length) process.exit(1);
console.log(`manifests: winget (${Object.keys(byType).length} files, schema 1.12.0) and Scoop valid; `
  + `${zip}'s hash and address; ${programs.join(' and ')} installed by both`);
