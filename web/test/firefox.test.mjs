// The page's suite in Firefox.
process.env.SMFEXPAND_BROWSER = 'firefox';
await import('./suite.mjs');
