// The figures tables of docs/performance.md and docs/web.md, made from the
// latest records in bench/results/. Each table sits between
// `<!-- table NAME -->` and `<!-- end table -->`; its first line names the
// record it comes from.
//   node bench/tables.mjs          rewrite the tables in place
//   node bench/tables.mjs --check  exit 1, naming each, if a table differs
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const results = join(root, 'bench/results');
const docs = ['docs/performance.md', 'docs/web.md'];

// The newest record of a bench that holds what `has` asks for.
function latest(bench, has = () => true) {
  const names = readdirSync(results).filter((n) => n.startsWith(`${bench}-`) && n.endsWith('.json')).sort().reverse();
  for (const name of names) {
    const record = JSON.parse(readFileSync(join(results, name), 'utf8'));
    if (has(record)) return { name: `bench/results/${name}`, record };
  }
  throw new Error(`no record of ${bench} in bench/results/`);
}

const engineNames = { chromium: 'Chromium', firefox: 'Firefox', webkit: 'WebKit' };
const fixed = (value, digits) => value.toFixed(digits);
const thousands = (value) => Math.round(value).toLocaleString('en-US');
const seconds = (value) => `${fixed(value, value < 10 ? 2 : 1)} s`;
const withSpread = (c) => `${seconds(c.mean)}${c.stddev === undefined ? '' : ` ± ${fixed(c.stddev, 2)}`}`;
const times = (value) => `${fixed(value, 2)}×`;
const ms = (value) => `${thousands(value)} ms`;
const source = ({ name, record }, more = '') =>
  `From \`${name}\` (${record.date}${record.transcribed_from ? `, transcribed from ${record.transcribed_from.file} at ${record.transcribed_from.commit.slice(0, 7)}` : ''}${record.load_average_before ? `; load average ${record.load_average_before}` : ''})${more}:`;
const table = (head, align, rows) =>
  [`| ${head.join(' | ')} |`, `|${align.map((a) => (a === 'r' ? '---:' : '---')).join('|')}|`,
    ...rows.map((row) => `| ${row.join(' | ')} |`)].join('\n');
const find = (commands, name) => {
  const found = commands.find((c) => c.command === name);
  if (!found) throw new Error(`no command ${name}`);
  return found;
};

const tables = {
  run() {
    const got = latest('run');
    const { instructions_per_byte: ipb, wall_time_ms: wall, peak_memory_kib: rss } = got.record;
    const kib = (v) => `${thousands(v)} KiB`;
    return [source(got), '', table(['Measure', 'release preset', 'distribution build', 'static, musl', 'static, glibc'],
      ['l', 'r', 'r', 'r', 'r'], [
        [`instructions per input byte (callgrind, ${thousands(ipb.input_bytes)} bytes)`,
          fixed(ipb.release, 1), fixed(ipb.distribution, 1), fixed(ipb.static_musl, 1), fixed(ipb.static_glibc, 1)],
        [`wall time, 256 MiB, median of ${wall.runs} (\`dd bs=1M\`: ${ms(wall.dd)})`,
          ms(wall.release), '', ms(wall.static_musl), ms(wall.static_glibc)],
        ['peak resident memory, 1 MiB input', kib(rss['1M'].release), '', kib(rss['1M'].static_musl), kib(rss['1M'].static_glibc)],
        ['peak resident memory, 256 MiB input', kib(rss['256M'].release), '', kib(rss['256M'].static_musl),
          kib(rss['256M'].static_glibc)],
      ])].join('\n');
  },
  batch() {
    const got = latest('batch', (r) => r.tree.files >= 20000);
    const { times: t, ratios, memory, tree } = got.record;
    const mean = (name) => withSpread(find(t.commands, name));
    const loop = t.commands.find((c) => c.command.startsWith('xargs')).command;
    const trees = memory.trees;
    return [source(got, `, ${thousands(tree.files)} files in ${tree.folders} folders, mean ± standard deviation of ${t.runs} runs`),
      '', table(['Measure', 'Result', 'Target'], ['l', 'r', 'r'], [
        ['`cp -r TREE OUT/`', mean('cp -r'), ''],
        [`\`${loop}\``, mean(loop), ''],
        ['`smfexpand-batch TREE OUT`', mean('smfexpand-batch'), ''],
        ['`smfexpand-batch --jobs 1 TREE OUT`', mean('smfexpand-batch --jobs 1'), ''],
        ['batch / `cp -r`', times(ratios.batch_over_cp), 'at most 2×'],
        ['`xargs` loop / batch', times(ratios.loop_over_batch), 'at least 5×'],
        [`parent's peak, ${trees.map((x) => thousands(x.files)).join(' / ')} files`,
          `${trees.map((x) => thousands(x.parent_peak)).join(' / ')} KiB`, ''],
        ['the same, bytes a file between them', memory.parent_bytes_per_file.map((x) => thousands(x.bytes)).join(' / '),
          'at most 200'],
        [`parent's peak, one file of ${memory.one_file.map((x) => `${thousands(x.bytes)} bytes`).join(' / of ')}`,
          `${memory.one_file.map((x) => thousands(x.parent_peak)).join(' / ')} KiB`, 'within 1 MiB'],
      ])].join('\n');
  },
  npm() {
    const got = latest('npm');
    const { large, small, api } = got.record.times;
    const native = (list) => list[0].mean;
    const rows = (list) => list.map((c) => [`\`${c.command}\``, withSpread(c), times(c.mean / native(list))]);
    const range = (v) => `${fixed(Math.min(...v), 2)}–${fixed(Math.max(...v), 2)} s`;
    const smallNative = native(small.commands);
    return [source(got), '', table(['256 MiB file', `Mean of ${large.runs}`, 'Against native'], ['l', 'r', 'r'],
      rows(large.commands)), '',
    table([`${thousands(small.files)} files of ${small.input_bytes / 1024} KiB, one run each`, `Mean of ${small.runs}`,
      'Against native'], ['l', 'r', 'r'], [...rows(small.commands),
      ['the API in one process, `expandFile` (`bench/npm-api.mjs`)', range(api.rounds_s.expandFile),
        times(Math.max(...api.rounds_s.expandFile) / smallNative)],
      ['the same, `expand` on each file\'s bytes', range(api.rounds_s.expand),
        times(Math.max(...api.rounds_s.expand) / smallNative)]])].join('\n');
  },
  wheel() {
    const got = latest('wheel');
    const { large, small, start } = got.record.times;
    const msOf = (s) => `${fixed(s * 1000, 1)} ms`;
    return [source(got), '', table([`256 MiB file (${large.runs} runs)`, 'Mean', 'Min'], ['l', 'r', 'r'],
      large.commands.map((c) => [`\`${c.command}\``, withSpread(c), c.min === undefined ? '' : seconds(c.min)])), '',
    table([`${thousands(small.files)} files of ${small.input_bytes / 1024} KiB, one command each (${small.runs} runs)`, 'Mean',
      'Per file'], ['l', 'r', 'r'], small.commands.map((c) => [`\`${c.command}\``, withSpread(c), msOf(c.mean / small.files)])),
    '', table([`The start alone, the usage run (${start.runs} runs)`, 'Mean'], ['l', 'r'],
      start.commands.map((c) => [`\`${c.command}\``, `${msOf(c.mean)}${c.stddev === undefined ? '' : ` ± ${fixed(c.stddev * 1000, 1)}`}`]))]
      .join('\n');
  },
  'web-cases'() {
    const got = latest('web', (r) => r.figures?.cases?.length);
    const target = (c) => (c.case.startsWith('a folder of') ? 3 : c.engine === 'chromium' && c.case.includes('256') ? 1.5 : 2);
    const own = (c) => (c.own_over_cli ?? c.own / c.cli);
    return [source(got), '', table(['Engine', 'Case', 'CLI', 'Page', 'Page/CLI', 'Its own/CLI', 'Target'],
      ['l', 'l', 'r', 'r', 'r', 'r', 'r'], got.record.figures.cases.map((c) => [engineNames[c.engine],
        c.case.replace(/\d{4,}/g, (n) => thousands(Number(n))), seconds(c.cli), seconds(c.page),
        times(c.page / c.cli), times(own(c)), `${target(c)}×`]))].join('\n');
  },
  'web-chromium'() {
    const got = latest('web', (r) => r.figures?.chromium?.folder_button);
    const c = got.record.figures.chromium;
    // Rows not measured again come from the newest record that holds them,
    // marked "earlier" and named.
    const old = got.record.figures.earlier ? got : latest('web', (r) => r.figures?.earlier);
    const e = old.record.figures.earlier;
    const zip = c.zip_large?.find((z) => z.page === 'page');
    const rows = [
      ['a folder of 70,000 files dragged: longest stall taking them in; at Cancel',
        `${ms(c.folder_dragged.longest_stall_ms)}; ${ms(c.folder_dragged.cancel_stall_ms)}`, '200 ms'],
      ['the same folder by the folder button: the browser\'s before the page is told; the page\'s handler; the browser\'s after; the longest after that',
        `${ms(c.folder_button.browser_before_ms)}; ${ms(c.folder_button.handler_ms)}; ${ms(c.folder_button.browser_after_ms)}; ${ms(c.folder_button.longest_after_ms)}`,
        '200 ms'],
      ['"Download all" of the 70,000 files: longest stall', ms(c.zip_folder.longest_stall_ms), '200 ms'],
      zip ? ['longest stall while "Download all" zips a 256 MiB result', ms(zip.longest_stall_ms), '200 ms']
        : ['earlier: longest stall while "Download all" zips a 256 MiB result', ms(e.zip_large.longest_stall_ms), '200 ms'],
      c.memory_mib ? ['browser memory after "Clear" above its figure at load (eight 48 MiB results)',
        `${thousands(c.memory_mib.after_clear - c.memory_mib.at_load)} MiB`, '150 MB']
        : ['earlier: browser memory after "Clear" above its figure at load (eight 48 MiB results)',
          `${e.memory_mib.above_load_after_clear} MiB`, '150 MB'],
      ['earlier: 66,000 files dragged: first row; every row; longest stall; at Cancel',
        `${seconds(e.folder_dragged.first_row)}; ${seconds(e.folder_dragged.every_row)}; ${ms(e.folder_dragged.longest_stall_ms)}; ${ms(e.folder_dragged.cancel_stall_ms)}`,
        '200 ms'],
      ['earlier: "Download the report (CSV)" of 70,000 files, three clicks', e.report_csv_70000_ms.map(ms).join(', '), '200 ms'],
    ];
    const more = old === got ? '' : `; the rows marked earlier from \`${old.name}\` (${old.record.date})`;
    return [source(got, more), '', table(['Measure', 'Page', 'Target'], ['l', 'r', 'l'], rows)].join('\n');
  },
  'web-firefox'() {
    const got = latest('web', (r) => r.figures?.firefox_gaps?.length);
    const list = (v) => [v].flat();
    const parts = (runs) => {
      const each = (Array.isArray(runs[0]) || runs.length === 0 ? runs : [runs]);
      const told = each.map((run) => run.map((p) => `${thousands(p.ms)} (${thousands(p.held_ms)})`).join(', ') || 'none');
      return told.every((t) => t === 'none') ? 'none' : told.join('; ');
    };
    return [source(got), '', table(['The 70,000 files', 'Every row', 'Longest gap', 'Over 200 ms',
      'Parts outside the listing over 200 ms (the thread held at most)'], ['l', 'r', 'r', 'r', 'l'],
    got.record.figures.firefox_gaps.map((g) => [g.what.replace(/^.*?(in folders of \d+)$/, '$1').replace(/^a folder of \d+ files$/, 'in one folder'),
      `${list(g.every_row).map((v) => fixed(v, 2)).join(', ')} s`, `${list(g.longest_gap_ms).map(thousands).join(', ')} ms`,
      list(g.gaps_over_200_ms).join(', '), parts(g.outside_over_200_ms)]))].join('\n');
  },
};

const check = process.argv.includes('--check');
let differs = 0;
for (const doc of docs) {
  const path = join(root, doc);
  const text = readFileSync(path, 'utf8');
  const made = text.replace(/(<!-- table ([\w-]+) -->\n)(?:(?!<!-- )[\s\S])*?(<!-- end table -->)/g, (all, open, name, close) => {
    if (!tables[name]) throw new Error(`${doc}: no table ${name}`);
    const fresh = `${open}${tables[name]()}\n${close}`;
    if (fresh !== all) {
      differs += 1;
      if (check) console.log(`${doc}: the table ${name} differs from its record; run node bench/tables.mjs`);
    }
    return fresh;
  });
  if (!check && made !== text) writeFileSync(path, made);
}
if (check && differs) process.exit(1);
