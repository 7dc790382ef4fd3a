// How the page's modules are laid out: no state at module level (every
// variable that lives from call to call is inside a factory), and views
// that import the store and the helpers, never each other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const src = join(dirname(fileURLToPath(import.meta.url)), '../../src');
const modules = readdirSync(src).filter((name) => name.endsWith('.js')).sort();
const text = (name) => readFileSync(join(src, name), 'utf8');
// Code without its comments and strings, which may say anything.
const code = (name) => text(name).replace(/\/\/.*$/gm, '').replace(/\/\*[\s\S]*?\*\//g, '')
  .replace(/`(?:\\.|[^`\\])*`|'(?:\\.|[^'\\])*'|"(?:\\.|[^"\\])*"/g, '""');

// Caches whose values are a pure function of their keys: what they hold
// changes nothing a caller sees.
const caches = new Set(['words.js formats']);

const mutation = (name) => new RegExp(`\\b${name}\\s*(\\.(push|pop|shift|unshift|splice|set|add|delete|clear|sort|reverse|fill|copyWithin)\\s*\\(|\\[[^\\]]*\\]\\s*(=[^=]|\\+\\+|--|[-+*/|&]=)|\\.\\w+\\s*(=[^=]|\\+\\+|--|[-+*/|&]=))`);

test('no module of the page keeps state at its top level', () => {
  const found = [];
  for (const name of modules) {
    const lines = code(name).split('\n');
    for (const line of lines) {
      if (/^(export\s+)?(let|var)\s/.test(line)) found.push(`${name}: ${line.trim()}`);
    }
    for (const line of lines) {
      const bound = line.match(/^(?:export\s+)?const\s+(\w+)\s*=\s*(new\s+\w+|\[|\{)/);
      if (!bound || caches.has(`${name} ${bound[1]}`)) continue;
      const changed = lines.filter((other) => mutation(bound[1]).test(other));
      if (changed.length) found.push(`${name}: ${bound[1]} is changed: ${changed[0].trim()}`);
    }
  }
  assert.deepEqual(found, []);
  // The check sees what it looks for.
  assert.ok(mutation('entries').test('  entries.push(entry);'));
  assert.ok(mutation('table').test('table[n] = c;'));
  assert.ok(mutation('state').test('state.count += 1;'));
  assert.ok(!mutation('table').test('x = table[n] === c;'));
});

const imports = (name) => [...text(name).matchAll(/\bimport\s(?:[^;'"]*?from\s+)?'\.\/([\w-]+\.js)'/g)]
  .map((m) => m[1]);

test('views import the store and the helpers, never each other; only page.js wires them', () => {
  const views = modules.filter((name) => name.endsWith('-view.js'));
  assert.deepEqual(views, ['collect-view.js', 'intake-view.js', 'rows-view.js', 'summary-view.js']);
  for (const name of modules) {
    const used = imports(name);
    const viewsUsed = used.filter((module) => views.includes(module));
    if (name === 'page.js') assert.deepEqual(viewsUsed.sort(), views, 'page.js wires every view');
    else assert.deepEqual(viewsUsed, [], `${name} imports a view`);
    if (name !== 'page.js') assert.ok(!used.includes('pool.js'), `${name} imports the pool`);
  }
  for (const name of ['store.js', 'entries.js', 'figures.js', 'verdicts.js', 'pool.js', 'queue.js', 'slices.js']) {
    assert.doesNotMatch(code(name), /\bdocument\b|\bwindow\b/, `${name} knows the DOM`);
  }
  // page.js is wiring: no function of its own beyond the one that finds
  // an element and the one that makes a worker of an embedded script.
  assert.deepEqual([...code('page.js').matchAll(/\bfunction\b/g)], []);
});

// Each top-level definition of a module: its first line's name and its
// length in lines, to the line that closes it at the top level.
function definitions(name) {
  const lines = text(name).split('\n');
  const found = [];
  for (let i = 0; i < lines.length; i++) {
    const start = lines[i].match(/^(?:export\s+)?(?:async\s+)?(?:function\*?|const|let|class)\s+(\w+)/);
    if (!start) continue;
    let end = i;
    if (!/;\s*$/.test(lines[i])) {
      while (end + 1 < lines.length && !/^[})\]]/.test(lines[end + 1])) end++;
      end++;
    }
    found.push({ name: start[1], lines: end - i + 1 });
  }
  return found;
}

test('no module of the page is over 300 lines, and no top-level definition over 150', () => {
  const long = [];
  for (const name of modules) {
    const length = text(name).replace(/\n$/, '').split('\n').length;
    if (length > 300) long.push(`${name}: ${length} lines`);
    for (const definition of definitions(name)) {
      if (definition.lines > 150) long.push(`${name}: ${definition.name}, ${definition.lines} lines`);
    }
  }
  assert.deepEqual(long, []);
});

test('no view queries another view\'s elements: each finds its own from what it is handed', () => {
  const views = modules.filter((name) => name.endsWith('-view.js'));
  // The strings of each call that queries elements, to its closing
  // parenthesis (a selector may be chosen by a condition).
  const selectors = (name) => [...text(name).matchAll(/\.(?:querySelector(?:All)?|closest|matches)\(((?:[^()]|\([^()]*\))*)\)/g)]
    .flatMap((call) => [...call[1].matchAll(/'((?:\\.|[^'\\])*)'|`((?:\\.|[^`\\])*)`/g)].map((m) => m[1] ?? m[2]));
  // The elements each view makes, by their tags.
  const made = (name) => new Set([...text(name).matchAll(/createElement\('(\w+)'\)/g)].map((m) => m[1]));
  const owner = new Map();
  for (const name of views) for (const tag of made(name)) if (!owner.has(tag)) owner.set(tag, name);
  const found = [];
  for (const name of views) {
    for (const selector of selectors(name)) {
      for (const [tag, maker] of owner) {
        if (maker !== name && new RegExp(`(^|[\\s>+~,(])${tag}\\b`).test(selector)) {
          found.push(`${name} queries ${maker}'s ${tag}: ${selector}`);
        }
      }
    }
  }
  assert.deepEqual(found, []);
  // The check sees what it looks for: the rows' view makes the rows.
  assert.equal(owner.get('tr'), 'rows-view.js');
  assert.ok(selectors('rows-view.js').includes('a[download]'));
});
