// What each of the tool's result codes means: `meaning` as the README's
// table of exit codes says it (a test holds the two equal), and for the
// page's rows a plain sentence on what is wrong with the file and, where
// there is something to do, what.
export const resultCodes = {
  '-1': {
    meaning: 'wrong number of arguments (version and usage printed)',
    plain: 'The page called the tool wrongly.',
    advice: 'This is a fault of the page: please report it.',
  },
  '-2': {
    meaning: 'SOURCE and DEST name the same file (any spelling of it)',
    plain: 'The page gave the tool one file as both input and output.',
    advice: 'This is a fault of the page: please report it.',
  },
  '-3': {
    meaning: 'SOURCE cannot be opened for reading',
    plain: 'The copy could not open the file.',
    advice: 'Try again, or use the command-line tool.',
  },
  '-4': {
    meaning: 'DEST cannot be opened for writing',
    plain: 'The copy could not make its output.',
    advice: 'Try again with fewer files at once.',
  },
  '-5': {
    meaning: 'the file does not begin with `MThd`',
    plain: 'This is not a Standard MIDI File: it does not begin as one (a RIFF MIDI file, or a file of another kind).',
    advice: 'Save it from your sequencer as a Standard MIDI File (.mid).',
  },
  '-6': {
    meaning: 'the header chunk\'s length is not 6',
    plain: 'The file\'s header is not the size a Standard MIDI File\'s is.',
    advice: 'Open it in a MIDI editor or player and save it again as a Standard MIDI File, then try again.',
  },
  '-7': {
    meaning: 'the format is neither 0 nor 1',
    plain: 'The file is a format 2 MIDI file (or says it is of another format), which the tool does not copy: only formats 0 and 1.',
    advice: 'Save it from your sequencer as format 0 or 1.',
  },
  '-8': {
    meaning: 'a byte cannot be read: end of input or read error',
    plain: 'The file ends before its last track does: it is empty, cut short or damaged.',
    advice: 'Download or export it again.',
  },
  '-9': {
    meaning: 'a byte cannot be written',
    plain: 'The copy could not write its output.',
    advice: 'Try again with fewer files at once.',
  },
  '-10': {
    meaning: 'a declared track does not begin with `MTrk`',
    plain: 'The file holds fewer tracks than its header says, or something else where a track should be.',
    advice: 'Get the file again from where it came from, or open it in a MIDI editor and save it again.',
  },
  '-11': {
    meaning: 'the output position of a track\'s length field cannot be saved (DEST not seekable)',
    plain: 'The copy could not go back in its output to write a track\'s length.',
    advice: 'This is a fault of the page: please report it.',
  },
  '-12': {
    meaning: 'a track\'s events do not end exactly at its declared length',
    plain: 'A track\'s stated length does not match its events: the file is damaged.',
    advice: 'Get the file again from where it came from, or open it in a MIDI editor and save it again.',
  },
  '-13': {
    meaning: 'a rewritten track would be longer than 2^32 − 1 bytes',
    plain: 'A track would grow past 4 GiB, the most a MIDI track can hold.',
    advice: 'Split that track into shorter ones in a MIDI editor, then try again.',
  },
  '-14': {
    meaning: 'the output position after a track cannot be saved',
    plain: 'The copy lost its place in its output.',
    advice: 'This is a fault of the page: please report it.',
  },
  '-15': {
    meaning: 'the output cannot be repositioned at a track\'s length field',
    plain: 'The copy could not go back in its output to write a track\'s length.',
    advice: 'This is a fault of the page: please report it.',
  },
  '-16': {
    meaning: 'the output cannot be repositioned after a track',
    plain: 'The copy lost its place in its output.',
    advice: 'This is a fault of the page: please report it.',
  },
  '-17': {
    meaning: 'a variable-length quantity runs past 4 bytes',
    plain: 'A time or a length in the file is longer than MIDI allows: the file is damaged.',
    advice: 'Get the file again from where it came from, or open it in a MIDI editor and save it again.',
  },
  '-18': {
    meaning: 'a data byte cannot be pushed back onto the input',
    plain: 'The copy could not reread a byte of the file.',
    advice: 'This is a fault of the page: please report it.',
  },
  '-19': {
    meaning: 'running status where no channel status is in force (first event of a track, or after a system exclusive or meta event)',
    plain: 'The file uses running status where the MIDI file standard does not allow it: at the start of a track, or right after a meta or system exclusive event. The tool refuses such a file rather than guess which status was meant.',
    advice: 'Save it again from the program that made it.',
  },
  '-20': {
    meaning: 'an unsupported status byte: 0xF1 to 0xF6 or 0xF8 to 0xFE',
    plain: 'The file holds a message that belongs only on a live MIDI cable (a clock tick or a song position, for example), which a MIDI file may not hold.',
    advice: 'Open it in a MIDI editor or player and save it again as a Standard MIDI File, then try again.',
  },
  '-21': {
    meaning: 'closing SOURCE fails',
    plain: 'The copy could not close the file it read.',
    advice: 'Try again; if it happens again, reload the page and give the file alone.',
  },
  '-22': {
    meaning: 'closing DEST fails (for example, the disk is full)',
    plain: 'The copy could not finish its output.',
    advice: 'Try again with fewer files at once.',
  },
};
