// SPDX-License-Identifier: MIT
// The word units, as the library decides them, asked of the library itself
// rather than written a second time: one `replace` of "a" by "b" over
// " a" + u for every unit u. Each "a" has a blank before it, so it is
// replaced exactly when u is not a word unit, and "a" and "b" being one unit
// each, the answer's unit 3i + 1 tells about the i-th u.

const probe = 'a';

/** A table of 65536 entries, 1 for a word unit. */
export function wordUnits(parsers) {
    const units = [];
    for (let unit = 1; unit <= 0xffff; ++unit) units.push(' ', probe, String.fromCharCode(unit));
    const answer = parsers.replace(units.join(''), probe, 'b');
    const table = new Uint8Array(0x10000);
    for (let unit = 1; unit <= 0xffff; ++unit) table[unit] = answer[3 * (unit - 1) + 1] === probe ? 1 : 0;
    return table;
}
