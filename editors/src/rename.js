// SPDX-License-Identifier: MIT
// Rename as the library's `replace` does it: the word under the cursor, a
// run of word units, replaced wherever `replace` replaces it (whole word,
// case-sensitive), one edit per replaced occurrence.
//
// Which occurrences those are is read from the library's own answer: the
// word is replaced by a marker, one unit the text does not hold, so each
// marker in the answer is a replaced occurrence, and the k-th marker at
// index i stands for the occurrence at i + k * (word length - 1) in the
// text. `replace` decides an occurrence from the text alone, never from
// what replaces it, so the marker's occurrences are the new name's.

/** The run of word units at `offset`, or just before it (a cursor after a word); null if none. */
export function wordAt(text, offset, isWordUnit) {
    const at = (index) => index >= 0 && index < text.length && isWordUnit[text.charCodeAt(index)] === 1;
    let start = offset;
    if (!at(start)) {
        if (!at(start - 1)) return null;
        start -= 1;
    }
    let end = start + 1;
    while (at(start - 1)) start -= 1;
    while (at(end)) end += 1;
    return { start, end, word: text.slice(start, end) };
}

// A unit absent from `text`: the Private Use Area first, then any other.
function markerFor(text) {
    for (let unit = 0xe000; unit <= 0xf8ff; ++unit) {
        const marker = String.fromCharCode(unit);
        if (!text.includes(marker)) return marker;
    }
    const present = new Uint8Array(0x10000);
    for (let i = 0; i < text.length; ++i) present[text.charCodeAt(i)] = 1;
    const unit = present.indexOf(0, 1);
    return unit < 0 ? null : String.fromCharCode(unit);
}

/**
 * The offsets in `text` (a scanned text: no U+0000) of the occurrences of
 * `word` that `replace` replaces, in order; null for a text that holds
 * every one of the 65535 units, where no marker is left.
 */
export function replacedOffsets(parsers, text, word) {
    const marker = markerFor(text);
    if (marker === null) return null;
    const answer = parsers.replace(text, word, marker);
    const offsets = [];
    const shrink = word.length - 1;
    for (let at = answer.indexOf(marker); at >= 0; at = answer.indexOf(marker, at + 1))
        offsets.push(at + offsets.length * shrink);
    return offsets;
}
