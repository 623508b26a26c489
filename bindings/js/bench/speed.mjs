// SPDX-License-Identifier: MIT
// parseC in Node on a corpus folder read as one text, from the JavaScript
// string to the copied answer, with each module; the same call split into
// its copy into memory and its scan; and tree-sitter's bindings for the web
// (web-tree-sitter with the C grammar's wasm) parsing the same text in the
// same process. Optionally the native library's parse_c on the same text,
// through corvale_bench, for the ratio.
//
//   (cd bindings/js/bench && npm install)     # tree-sitter, for the comparison
//   node bindings/js/bench/speed.mjs CORPUS [--folder=c] [--runs=30] [--native=build/bench/bench/corvale_bench]

import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

import { load } from '../src/node.js';
import { moduleFiles } from '../src/parsers.js';

const options = Object.fromEntries(
    process.argv.slice(3).map((a) => /^--([^=]+)=(.*)$/.exec(a)).filter(Boolean).map((m) => [m[1], m[2]]));
const corpus = process.argv[2];
if (!corpus) {
    console.error('usage: node speed.mjs CORPUS [--folder=c] [--runs=30] [--native=PATH_TO_corvale_bench]');
    process.exit(2);
}
const folder = options.folder ?? 'c';
const runs = Number(options.runs ?? 30);

function filesUnder(path) {
    return readdirSync(path).sort().flatMap((name) => {
        const full = join(path, name);
        return statSync(full).isDirectory() ? filesUnder(full) : [full];
    });
}

// The folder's files in path order, one after the other, as corvale_bench reads them.
const files = filesUnder(join(corpus, folder)).map((path) => readFileSync(path, 'utf8'));
const text = files.join('');
const sourceBytes = Buffer.byteLength(text, 'utf8');

// Best and median of `runs` timed calls after a few untimed ones, in ms.
function time(call, count = runs) {
    for (let i = 0; i < Math.min(3, count); ++i) call();
    const times = [];
    for (let i = 0; i < count; ++i) {
        const start = process.hrtime.bigint();
        call();
        times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    times.sort((a, b) => a - b);
    return { best: times[0], median: times[times.length >> 1] };
}

const rows = [];
function report(what, { best, median }) {
    rows.push({ what, best, median });
    const mbps = sourceBytes / best / 1e3;
    const mbpsText = mbps < 100 ? mbps.toFixed(1) : mbps.toFixed(0);
    const utf16 = (2 * text.length) / best / 1e6;
    console.log(`| ${what} | ${best.toFixed(2)} | ${median.toFixed(2)} | ${mbpsText} | ${utf16.toFixed(2)} |`);
}

console.log(`${folder}: ${files.length} files, ${text.length} UTF-16 units, ${(sourceBytes / 1e6).toFixed(2)} MB of source`);
console.log(`node ${process.version}; best and median of ${runs} runs\n`);
console.log('| call | best ms | median ms | MB/s of source (best) | GB/s of UTF-16 (best) |');
console.log('|---|---:|---:|---:|---:|');

const expected = (await load({ simd: false })).parseC(text);
for (const simd of [true, false]) {
    const parsers = await load({ simd });
    if (JSON.stringify(parsers.parseC(text)) !== JSON.stringify(expected)) throw new Error('the modules disagree');
    report(`corvale-parsers parseC, ${simd ? 'WebAssembly SIMD' : 'portable'}`, time(() => parsers.parseC(text)));
}

// Each module's call in its two halves, through the module's own exports.
for (const simd of [true, false]) {
    const bytes = readFileSync(new URL(`../wasm/${simd ? moduleFiles.simd : moduleFiles.portable}`, import.meta.url));
    const { instance } = await WebAssembly.instantiate(bytes, {});
    const x = instance.exports;
    x._initialize();
    const encoder = new TextEncoder();
    const place = () => {
        const block = x.allocate_text(text.length + Math.ceil((3 * text.length) / 2));
        const bytesAt = block + 2 * (text.length + 1);
        const { written } = encoder.encodeInto(text, new Uint8Array(x.memory.buffer, bytesAt, 3 * text.length));
        x.units_from_utf8(block, text.length, bytesAt, written);
        return block;
    };
    const which = simd ? 'WebAssembly SIMD' : 'portable';
    report(`  ${which}: the copy into memory (TextEncoder, then widened)`, time(() => x.release_text(place())));
    const block = place();
    report(`  ${which}: parse_c on the copy`, time(() => x.parse_c(block)));
    x.release_text(block);
    if (!simd) continue;
    report('  (a copy unit by unit, charCodeAt into a Uint16Array, for comparison)', time(() => {
        const at = x.allocate_text(text.length);
        const units = new Uint16Array(x.memory.buffer, at, text.length + 1);
        for (let i = 0; i < text.length; ++i) units[i] = text.charCodeAt(i);
        units[text.length] = 0;
        x.release_text(at);
    }));
}

// tree-sitter, from this folder's node_modules (npm install here).
try {
    const require = createRequire(new URL('./package.json', import.meta.url));
    const { Parser, Language } = await import(require.resolve('web-tree-sitter'));
    await Parser.init();
    const parser = new Parser();
    parser.setLanguage(await Language.load(require.resolve('tree-sitter-c/tree-sitter-c.wasm')));
    const treeRuns = Math.max(3, Math.floor(runs / 6));
    report('web-tree-sitter parse, C grammar (one text)', time(() => parser.parse(text).delete(), treeRuns));
    report('web-tree-sitter parse, C grammar (file by file)', time(() => {
        for (const file of files) parser.parse(file).delete();
    }, treeRuns));
} catch (error) {
    console.log(`(tree-sitter left out: ${error.message}; run npm install in bindings/js/bench)`);
}

if (options.native) {
    // corvale_bench prints the best of its repetitions in GB/s of UTF-16.
    const out = execFileSync(options.native,
        [`--corpus=${corpus}`, '--no-large', `--benchmark_filter=^parse_c[|]${folder}$`, '--benchmark_repetitions=5'],
        { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    const row = out.split('\n').find((line) => line.startsWith(`| ${folder} |`) && line.includes('| parse_c |'));
    const nativeGbps = Number(row.split('|')[6]);
    const wasm = rows[0].best;
    const wasmGbps = (2 * text.length) / wasm / 1e6;
    console.log(`\nnative parse_c on the same text (corvale_bench, best of 5): ${nativeGbps.toFixed(2)} GB/s of UTF-16`);
    console.log(`parseC with the WebAssembly SIMD module, copy included: ${wasmGbps.toFixed(2)} GB/s, ` +
        `${(wasmGbps / nativeGbps).toFixed(2)} of the native speed`);
}
