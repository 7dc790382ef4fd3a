// The page's suite in Chromium.
process.env.SMFEXPAND_BROWSER = 'chromium';
await import('./suite.mjs');
