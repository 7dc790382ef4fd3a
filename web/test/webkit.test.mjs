// The page's suite in WebKit, on an X server of its own (Xvfb).
process.env.SMFEXPAND_BROWSER = 'webkit';
await import('./suite.mjs');
