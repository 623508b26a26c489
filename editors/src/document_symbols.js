// SPDX-License-Identifier: MIT
// Document symbols from the library's reported lines: one symbol per
// report, in the library's order (a line reported twice is two symbols),
// named by the line's text. Lines are the library's: they end at LF only,
// so a line is found by counting LFs, and the client's positions (which
// also break at a lone CR) come from the document's own offset mapping.

import { SymbolKind } from 'vscode-languageserver/node';

/** Names longer than this many units are cut, with an ellipsis. */
export const maxNameLength = 120;

/** The line's text trimmed, with each run of blanks as one space, cut at maxNameLength. */
export function symbolName(lineText) {
    const name = lineText.trim().replace(/\s+/g, ' ');
    if (name.length <= maxNameLength) return name;
    let cut = maxNameLength - 1;
    // Never keep half of a surrogate pair.
    const last = name.charCodeAt(cut - 1);
    if (last >= 0xd800 && last <= 0xdbff) cut -= 1;
    return name.slice(0, cut) + '\u2026';
}

/**
 * One DocumentSymbol per reported line. `positionAt` maps an offset in
 * `text` to the client's Position. Line 0, which parse_c reports for a body
 * with no `(` before it, is no line of the document and gets no symbol.
 */
export function documentSymbols(text, lines, positionAt) {
    const symbols = [];
    let line = 1;
    let lineStart = 0;
    for (const wanted of lines) {
        if (wanted < 1) continue;
        while (line < wanted) {
            lineStart = text.indexOf('\n', lineStart) + 1;
            line += 1;
        }
        let lineEnd = text.indexOf('\n', lineStart);
        if (lineEnd < 0) lineEnd = text.length;
        if (lineEnd > lineStart && text.charCodeAt(lineEnd - 1) === 0x0d) lineEnd -= 1;
        const lineText = text.slice(lineStart, lineEnd);
        const textStart = lineStart + (lineText.length - lineText.trimStart().length);
        const textEnd = lineStart + lineText.trimEnd().length;
        const range = { start: positionAt(lineStart), end: positionAt(lineEnd) };
        symbols.push({
            name: symbolName(lineText),
            kind: SymbolKind.Function,
            range,
            selectionRange: { start: positionAt(textStart), end: positionAt(textEnd) },
        });
    }
    return symbols;
}
