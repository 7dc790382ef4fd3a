// What a row's result cell says of a file that was not expanded: the
// verdict in the page's words, and under a disclosure the tool's own lines
// or the browser's own words, for those who want them.

export function verdict(text) {
  const strong = document.createElement('strong');
  strong.className = 'verdict';
  strong.textContent = text;
  return strong;
}

function disclosure(label, text) {
  const details = document.createElement('details');
  const summary = document.createElement('summary');
  summary.className = 'code';
  summary.textContent = label;
  const pre = document.createElement('pre');
  pre.textContent = text;
  details.append(summary, pre);
  return details;
}

export function refusal(entry) {
  const plain = document.createElement('span');
  plain.className = 'plain';
  plain.textContent = ` ${entry.reason}`;
  return [verdict('Refused.'), plain,
    disclosure(`Refused with code ${entry.code}: the tool's own lines`, entry.lines.join('\n'))];
}

// A file too large for the page was never read: its reason gives the
// largest the page copies. A read that failed keeps what the browser said.
export function unreadable(entry) {
  const said = [verdict(entry.tooLarge ? 'Too large for this page:' : 'Could not be read:'), ` ${entry.reason}`];
  if (entry.said) said.push(disclosure('What the browser said', entry.said));
  return said;
}
