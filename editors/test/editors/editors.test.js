// SPDX-License-Identifier: MIT
// Real editors on the language server: Neovim (its built-in LSP client,
// headless) and Emacs (Eglot, in batch mode) each open copies of the
// examples/ files, ask for the document symbols and rename a word, and
// what each received must be what the `corvale` program answers: the
// lines `corvale lines` prints, and the text `corvale rename` prints.
// The program is CORVALE_PROGRAM, or the default build's.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { after, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { serverBin } from '../server_session.js';

const here = (path) => fileURLToPath(new URL(path, import.meta.url));
const examples = here('../../../examples');
const program = process.env.CORVALE_PROGRAM || here('../../../build/default/tools/corvale');

// Each file of examples/, with a word whose whole-word occurrences are
// not all of its occurrences (mItems, StockItem, capacity_, totals).
const renames = [
    { name: 'Inventory.bas', word: 'Item', newName: 'Entry' },
    { name: 'StockItem.cls', word: 'Quantity', newName: 'Amount' },
    { name: 'RingBuffer.cpp', word: 'capacity', newName: 'limit' },
    { name: 'OrderService.cs', word: 'total', newName: 'amount' },
];

const editors = [
    { name: 'Neovim', command: (script) => ['nvim', ['--headless', '--clean', '-c', `luafile ${script}`]], script: here('neovim.lua') },
    { name: 'Emacs with Eglot', command: (script) => ['emacs', ['--batch', '-l', script]], script: here('emacs.el') },
];

const corvale = (...args) => execFileSync(program, args);

// A reported line's text as the server names it: trimmed, blanks joined.
const symbolName = (text) => text.trim().replace(/\s+/g, ' ');

const work = mkdtempSync(join(tmpdir(), 'corvale-editors-'));
after(() => rmSync(work, { recursive: true, force: true }));

for (const editor of editors) {
    describe(editor.name, () => {
        const folder = mkdtempSync(join(work, 'run-'));
        const cases = renames.map(({ name, word, newName }) => {
            const file = join(folder, name);
            copyFileSync(join(examples, name), file);
            return { file, word, newName, renamedTo: join(folder, `renamed-${name}`) };
        });
        const output = join(folder, 'received.json');
        const [executable, args] = editor.command(editor.script);
        execFileSync(executable, args, {
            cwd: folder,
            stdio: ['ignore', 'inherit', 'inherit'],
            timeout: 120000,
            env: {
                ...process.env,
                CORVALE_LSP_COMMAND: JSON.stringify([process.execPath, serverBin, '--stdio']),
                CORVALE_EDITOR_CASES: JSON.stringify(cases),
                CORVALE_EDITOR_OUTPUT: output,
            },
        });
        const received = JSON.parse(readFileSync(output, 'utf8'));

        for (const [index, { file, word, newName, renamedTo }] of cases.entries()) {
            const name = basename(file);
            it(`${name}: the symbols are the lines of corvale lines`, () => {
                const [{ lines }] = JSON.parse(corvale('lines', '--format', 'json', file));
                assert.equal(lines.length > 0, true, name);
                const { symbols } = received[index];
                assert.deepEqual(symbols.map((symbol) => [symbol.range.start.line + 1, symbol.name]),
                    lines.map(({ line, text }) => [line, symbolName(text)]), name);
                for (const [i, { text }] of lines.entries()) {
                    // examples/ is ASCII: characters are bytes.
                    assert.deepEqual([symbols[i].range.start.character, symbols[i].range.end.character], [0, text.length], `${name}:${lines[i].line}`);
                    assert.equal(symbols[i].selectionRange.start.character, text.length - text.trimStart().length, `${name}:${lines[i].line}`);
                }
            });
            it(`${name}: the renamed text is what corvale rename prints`, () => {
                assert.equal(received[index].placeholder, word, name);
                const expected = corvale('rename', word, newName, file);
                assert.notDeepEqual(expected, readFileSync(file), `${name}: nothing renamed`);
                assert.deepEqual(readFileSync(renamedTo), expected, name);
            });
        }
    });
}
