// SPDX-License-Identifier: MIT
// A document's text as the library is given it. The library reads up to
// the first U+0000; an editor's buffer may hold one anywhere, so each is
// read as a space, which is neither a word unit nor anything a scanner's
// rows begin with, and every position after it stays where it was.

export function scannedText(text) {
    return text.includes('\0') ? text.replaceAll('\0', ' ') : text;
}

/** The lines the scanner named 'vb' or 'c' reports in a scanned text. */
export function reportedLines(parsers, scanner, scanned) {
    return scanner === 'vb' ? parsers.parseVb(scanned) : parsers.parseC(scanned);
}
