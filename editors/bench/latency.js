// SPDX-License-Identifier: MIT
// How long an edit takes to reach the outline: the time from sending
// textDocument/didChange to receiving the textDocument/documentSymbol
// answer, over stdio to the server in a child process, for the corpus's
// largest file and for a text of 10 MB made of the corpus's C, C++ and C#
// files. Each edit types or deletes one character on a line of its own
// (the same lines for every run); 200 are timed, after 10 not timed.
//
//   node bench/latency.js [CORPUS]      (CORVALE_TEST_CORPUS, or the corpus beside the project)

import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { extname, join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';

import { scannerOfFile } from '../src/languages.js';
import { decodeSource } from '../src/source_files.js';
import { startSession } from '../test/server_session.js';

const besideProject = fileURLToPath(new URL('../../../shared/corpus', import.meta.url));
const corpus = process.argv[2] || process.env.CORVALE_TEST_CORPUS || (existsSync(besideProject) ? besideProject : '');
if (corpus === '') {
    console.error('usage: node bench/latency.js CORPUS (or set CORVALE_TEST_CORPUS)');
    process.exit(2);
}

const timedEdits = 200;
const untimedEdits = 10;

const files = readdirSync(corpus, { recursive: true })
    .map((name) => join(corpus, name))
    .filter((path) => scannerOfFile(path) !== undefined && statSync(path).isFile())
    .sort();
const largest = files.reduce((best, path) => (statSync(path).size > statSync(best).size ? path : best));

function tenMegabytes() {
    const texts = files.filter((file) => scannerOfFile(file) === 'c').map((path) => {
        const text = decodeSource(readFileSync(path));
        return text.endsWith('\n') ? text : `${text}\n`;
    });
    const pieces = [];
    for (let units = 0; units < 10e6; units += pieces.at(-1).length) pieces.push(texts[pieces.length % texts.length]);
    return pieces.join('');
}

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];

async function measure(label, languageId, text) {
    const session = await startSession();
    const uri = `file:///bench/document${extname(label) || '.cpp'}`;
    const lineCount = text.split('\n').length;
    session.open(uri, languageId, text);
    const symbols = (await session.symbols(uri)).length;
    const times = [];
    let version = 1;
    let typed = [];
    for (let edit = 0; edit < untimedEdits + timedEdits; ++edit) {
        // Type a character at the start of a line, then delete it at the next edit.
        const line = typed.length === 0 ? Math.floor(((edit * 7919) % 1000) / 1000 * lineCount) : typed[0];
        const change = typed.length === 0
            ? { range: { start: { line, character: 0 }, end: { line, character: 0 } }, text: 'x' }
            : { range: { start: { line, character: 0 }, end: { line, character: 1 } }, text: '' };
        typed = typed.length === 0 ? [line] : [];
        const start = performance.now();
        session.change(uri, ++version, [change]);
        await session.symbols(uri);
        if (edit >= untimedEdits) times.push(performance.now() - start);
    }
    await session.close();
    times.sort((a, b) => a - b);
    console.log(`${label}: ${(text.length / 1e6).toFixed(2)} M units, ${lineCount} lines, ${symbols} symbols: `
        + `didChange -> documentSymbol median ${quantile(times, 0.5).toFixed(2)} ms, `
        + `p99 ${quantile(times, 0.99).toFixed(2)} ms, max ${times.at(-1).toFixed(2)} ms (${timedEdits} edits)`);
}

// A language id of the file's scanner, as the server reads it.
const languageOf = (path) => (scannerOfFile(path) === 'vb' ? 'vb' : 'cpp');
await measure(largest.slice(corpus.length + 1), languageOf(largest), decodeSource(readFileSync(largest)));
await measure('10 MB of the corpus\'s C, C++ and C# files', 'cpp', tenMegabytes());
