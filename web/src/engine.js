// The engine behind the page, from its user agent: where engines differ in
// what a page cannot see or measure (what a folder's listing leaves out,
// what a File costs to ask), no feature tells them apart. "webkit" is
// WebKit's own ("AppleWebKit/" without Blink's "Chrome/"; every browser on
// iOS is WebKit), "gecko" Firefox's ("Gecko/" and a date, where the others
// say "like Gecko"), and "blink" any other.
export function engineOf(userAgent = '') {
  if (/AppleWebKit\//.test(userAgent) && !/Chrom(e|ium)\//.test(userAgent)) return 'webkit';
  if (/\bGecko\/\d/.test(userAgent)) return 'gecko';
  return 'blink';
}
