// What the page says of what it was given: the files found, what the
// browser may have left out of a folder and how to give it anyway, a
// folder whose reading was cancelled, a folder given before.
import { engineOf } from './engine.js';
import { namedInWords } from './names.js';
import { count } from './words.js';

// What Chromium leaves out of a folder read through its handle (see
// intake.js), and how to give it anyway. Nothing the page is given tells
// whether anything was left out: the handle's listing is all there is
// (the folder's own File has the size of the folder on disk, not a count).
export const hiddenWords = 'Opened from disk, this browser may leave out of a dropped folder,'
  + ' without telling the page, every file and folder whose name it finds unusual: one with'
  + ' " * : < > ? \\ | or a tab in it; one with an invisible character in it, as many emoji'
  + ' (“\u{1F469}\u200D\u{1F4BB}.mid”) and many Persian and Hindi names'
  + ' (“\u0646\u0627\u0645\u0647\u200C\u0647\u0627.mid”, “\u0915\u094D\u200D\u092F\u093E.mid”) have;'
  + ' one that begins with a space or “~”, or ends with a space, “.” or “~” (a folder “...”);'
  + ' a Windows device name such as CON.mid. The page cannot tell whether it left any out.'
  + ' To take every file, choose the folder with “Choose a folder”, or open this page from a web server.';

// No browser lists a symbolic link inside a folder, nor tells the page
// of one, whether the folder is chosen or dropped. Chromium's folder
// button may also leave out a folder inside the one chosen that such a
// link leads to (where it meets the link first), which its drop lists.
export function linkWords(foldersToo = false) {
  return 'The browser does not follow symbolic links inside a folder, nor tell the page of them'
    + (foldersToo ? ', and may leave out with them a folder inside that a link leads to' : '')
    + ': to take the files a link leads to, give them, or the folder they are in, by themselves.';
}

// WebKit leaves out of every folder it lists, chosen or dropped, each
// file and folder whose name begins with "." (as hidden: "._" companions,
// ".song.mid", a folder "..."), without a word. The page cannot see that
// anything was left out, nor ask for a name it was not told of (WebKit's
// getFile finds no hidden name either), and no feature sets WebKit's
// listing apart: only its user agent tells (engine.js).
// What such a browser leaves out, and how to give it anyway: a file
// chosen by itself is taken whatever its name, and a folder chosen is
// listed whatever its own name (the chooser may have to be asked to
// show hidden files).
export const dotWords = 'This browser leaves out of a folder every file and folder whose name'
  + ' begins with a dot (“.”), as hidden, without telling the page: there may be more.'
  + ' To take such files, choose them with “Choose MIDI files”, or such a folder with'
  + ' “Choose a folder”, asking the file chooser to show hidden files.';

// What the page says of a drop that gave it no file and no folder, or
// null where it gave one. WebKitGTK (2.50) gives a page none of the files
// dragged onto it from outside, only their text/uri-list and text/html,
// whose data it withholds as well.
export function noFileWords(transfer) {
  const items = [...transfer?.items || []];
  if (items.some((item) => item.kind === 'file') || transfer?.files?.length) return null;
  const types = [...transfer?.types || []];
  const what = types.includes('text/uri-list') ? ', only links'
    : types.some((type) => type.startsWith('text/')) ? ', only text' : '';
  return `The browser gave the page no file of this drop${what}.`
    + ' To give files, use “Choose MIDI files” or “Choose a folder”.';
}

// What was given, said in words: how many MIDI files were found, how many
// files chosen by themselves are not named as MIDI files, how many other
// files were skipped; and what the browser may have left out of a folder
// (`engine`, as engineOf's: WebKit leaves names beginning with "." out of
// every folder it lists, and Blink's folder button a folder a link leads
// to; the page's own browser is asked where none is said). `more`: the
// files found are the rest of a folder read before.
export function intakeWords(intake, folder,
  { engine = engineOf(globalThis.navigator?.userAgent), more = false } = {}) {
  const inFolder = folder !== null || intake.folders?.length > 0;
  const dots = engine === 'webkit' && inFolder;
  const hidden = (intake.hidden ? ` ${hiddenWords}` : '') + (dots ? ` ${dotWords}` : '')
    + (inFolder ? ` ${linkWords(engine === 'blink' && intake.chosen)}` : '');
  const others = intake.others ?? 0;
  const found = intake.items.length - others;
  if (found === 0 && others === 0 && folder !== null && !more) {
    return `No MIDI file in “${namedInWords(folder)}”` + (intake.skipped
      ? `: ${count(intake.skipped, 'other file')} skipped.`
      : intake.hidden || dots ? ': the browser listed nothing in it.' : ': it is empty.') + hidden;
  }
  const parts = [`${count(found, more ? 'more MIDI file' : 'MIDI file', more ? 'more MIDI files' : 'MIDI files')} found`];
  if (others) parts.push(`${count(others, 'other file')} chosen, copied as given`);
  if (intake.skipped) parts.push(`${count(intake.skipped, 'other file')} skipped`);
  const said = parts.join(', ') + '.' + hidden;
  return more ? `The rest of ${folder === null ? 'what was dropped' : `“${namedInWords(folder)}”`} was read: ${said}` : said;
}

// What a folder's reading cancelled says: that it was not read to its
// end, how many of its files were taken, and how to read the rest.
// `reading`: "Reading “F”" or "Reading what was dropped"; `taken`: how
// many files were given before the Cancel.
export function cancelledWords(reading, taken) {
  return `${reading} was cancelled before its end: ` + (taken
    ? `only the ${count(taken, 'file')} found before ${taken === 1 ? 'was' : 'were'} taken.`
    : 'none of its files were taken.')
    + ' “Read the rest” takes the files not yet found.';
}

// What a folder given again says (`names`: those given before), before
// it is taken again.
export function givenBeforeWords(names) {
  const named = names.map((name) => `“${namedInWords(name)}”`).join(', ');
  return `${names.length === 1 ? `A folder named ${named} was` : `Folders named ${named} were`} given before:`
    + ` taking ${names.length === 1 ? 'it' : 'them'} again gives each of ${names.length === 1 ? 'its' : 'their'}`
    + ' files a second row, its output name numbered “(2)”.';
}
