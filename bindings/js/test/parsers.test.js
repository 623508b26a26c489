// SPDX-License-Identifier: MIT
// The package's functions on the behaviour cases of the library's own tests, on
// both modules (with and without vector instructions, where the engine has
// them), and what only a JavaScript host meets: strings with lone
// surrogates, characters outside the Basic Multilingual Plane, arguments
// that are not strings or hold a NUL, and the blocks each call leaves behind.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { spawnSync } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engineHasSimd, load } from '../src/node.js';
import { bind, moduleFiles } from '../src/parsers.js';

const variants = engineHasSimd() ? [false, true] : [false];

// An instance of its own, whose memory the test can watch, with the API over it.
async function instance(simd) {
    const bytes = await readFile(new URL(`../wasm/${simd ? moduleFiles.simd : moduleFiles.portable}`, import.meta.url));
    const { instance: created } = await WebAssembly.instantiate(bytes, {});
    return { parsers: bind(created, simd), memory: created.exports.memory, module: created.exports };
}

// The library's behaviour cases, as the C++ tests hold them
// (tests/behaviour_cases.hpp; the default test run checks that this file is
// what that table gives): [name, text, expected lines] for the scanners,
// [name, text, find, with, expected] for replace.
const behaviourCases = JSON.parse(await readFile(new URL('./behaviour_cases.json', import.meta.url), 'utf8'));
const visualBasicCases = behaviourCases.parse_vb;
const cFamilyCases = behaviourCases.parse_c;
const replaceCases = behaviourCases.replace;

const lineFeeds = (count) => '\n'.repeat(count);

for (const simd of variants) {
    const { parsers, memory, module } = await instance(simd);
    describe(simd ? 'the module with vector instructions' : 'the portable module', () => {

        it('is the module asked for', () => assert.equal(parsers.simd, simd));

        it('reports Visual Basic procedure lines', () => {
            for (const [name, text, lines] of visualBasicCases)
                assert.deepEqual(parsers.parseVb(text), lines, name);
        });

        it('reports C-family function bodies', () => {
            for (const [name, text, lines] of cFamilyCases)
                assert.deepEqual(parsers.parseC(text), lines, name);
        });

        it('replaces whole words only', () => {
            for (const [name, text, find, replacement, expected] of replaceCases)
                assert.equal(parsers.replace(text, find, replacement), expected, name);
        });

        it('counts lines past sixteen bits', () => {
            assert.deepEqual(parsers.parseVb(lineFeeds(70000) + 'Sub Far()\n'), [70001]);
            assert.deepEqual(parsers.parseC(lineFeeds(65535) + 'void f(int a,\n  int (*g)(int))\n{\n}\n'), [65537]);
            assert.deepEqual(parsers.parseC(lineFeeds(65534) + '#define A \\\n  B\nvoid f() {\n}\n'), [65537]);
        });

        // Each unit reaches the library as it is in the string: a lone
        // surrogate is a unit that is no word unit, whichever route the text
        // takes into memory, and comes back unchanged.
        it('passes every unit through, lone surrogates included', () => {
            const cases = [
                ['lone high surrogate', '\uD800a a', 'a', 'b', '\uD800b b'],
                ['lone low surrogate', 'a\uDC00 a', 'a', 'b', 'b\uDC00 b'],
                ['pair around the word', '\u{1F600}a\u{1F600}', 'a', 'b', '\u{1F600}b\u{1F600}'],
                ['lone surrogate in find and with', 'x\uDBFF x', 'x\uDBFF', '\uDC00y', '\uDC00y x'],
                ['reversed pair', '\uDE00\uD83D', '\uD83D', 'z', '\uDE00z'],
                ['byte order mark kept, no word unit', '\uFEFFa', 'a', 'b', '\uFEFFb'],
                ['every plane', 'a\u00E9 \u0800 \uFFFD \uFFFF \u{10000} \u{10FFFF} a', 'a', '\uFFFF',
                    'a\u00E9 \u0800 \uFFFD \uFFFF \u{10000} \u{10FFFF} \uFFFF'],
            ];
            for (const [name, text, find, replacement, expected] of cases)
                assert.equal(parsers.replace(text, find, replacement), expected, name);
            // Every unit but NUL, through both routes into memory: as UTF-8
            // (every character but U+FFFD), then unit by unit (with U+FFFD,
            // and with lone surrogates at the end).
            let everyUnit = '';
            for (let u = 1; u < 0x10000; ++u)
                if ((u < 0xD800 || u > 0xDFFF) && u !== 0xFFFD) everyUnit += String.fromCharCode(u);
            for (let c = 0x10000; c <= 0x10FFFF; c += 0x1FFF) everyUnit += String.fromCodePoint(c);
            for (const text of [everyUnit, everyUnit + '\uFFFD', everyUnit + '\uDBFF\uD800\uDFFF\uDC00'])
                assert.equal(parsers.replace(text, 'zz', 'y'), text);
            assert.deepEqual(parsers.parseVb('\uD800Sub\n\uDFFF Sub\u00E9\nSub\uDC00\n'), [1, 3]);
            assert.deepEqual(parsers.parseC('\uD800\'{\'; void f() {\n}\n'), [1]);
        });

        it('reads long texts, and the result of replace, whole', () => {
            const part = 'alpha alphabet _alpha alpha \u00E9\u{1F600}\n';
            const text = part.repeat(50000);
            assert.equal(parsers.replace(text, 'alpha', 'omega_long'),
                'omega_long alphabet _alpha omega_long \u00E9\u{1F600}\n'.repeat(50000));
            assert.equal(parsers.replace(text + '\uD800', 'alpha', 'o'), 'o alphabet _alpha o \u00E9\u{1F600}\n'.repeat(50000) + '\uD800');
            const procedures = 'Sub A()\nEnd Sub\n'.repeat(100000);
            const lines = parsers.parseVb(procedures);
            assert.equal(lines.length, 100000);
            assert.equal(lines[99999], 199999);
        });

        // The widening stops before a NUL or U+FFFD (what TextEncoder writes
        // for a lone surrogate) and before bytes that are no UTF-8, and writes
        // no more units than asked for, the NUL after them.
        it('widens UTF-8, stopping where the host must write unit by unit', () => {
            const ascii = (text) => [...text].map((c) => c.charCodeAt(0));
            const cases = [
                ['ASCII past sixteen bytes', ascii('abcdefghijklmnopqrstuvwxyz'), 40, 'abcdefghijklmnopqrstuvwxyz'],
                ['two, three and four bytes', [0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80], 8, '\u00E9\u20AC\u{1F600}'],
                ['NUL in the first sixteen', ascii('abcdefghij\0klmnopqrstuvwxyz'), 40, 'abcdefghij'],
                ['NUL after them', ascii('abcdefghijklmnopq\0rst'), 40, 'abcdefghijklmnopq'],
                ['U+FFFD', [0x61, 0xEF, 0xBF, 0xBD, 0x62], 8, 'a'],
                ['lone continuation byte', [0x61, 0x80, 0x62], 8, 'a'],
                ['cut sequence', [0x61, 0xE2, 0x82], 8, 'a'],
                ['overlong form', [0x61, 0xC0, 0xAF], 8, 'a'],
                ['encoded surrogate', [0x61, 0xED, 0xA0, 0x80], 8, 'a'],
                ['beyond U+10FFFF', [0x61, 0xF4, 0x90, 0x80, 0x80], 8, 'a'],
                ['capacity reached', ascii('abcdefghijklmnopqrst'), 17, 'abcdefghijklmnopq'],
                ['a pair that does not fit', [0x61, 0xF0, 0x9F, 0x98, 0x80], 2, 'a'],
            ];
            for (const [name, bytes, capacity, expected] of cases) {
                const units = module.allocate_text(capacity + 8);
                const input = module.allocate_text(bytes.length);
                new Uint16Array(memory.buffer, units, capacity + 9).fill(0x2A);
                new Uint8Array(memory.buffer, input, bytes.length).set(bytes);
                const written = module.units_from_utf8(units, capacity, input, bytes.length);
                const view = new Uint16Array(memory.buffer, units, capacity + 9);
                assert.equal(String.fromCharCode(...view.subarray(0, written)), expected, name);
                assert.equal(view[written], 0, name);
                assert.ok(view.subarray(written + 1).every((u) => u === 0x2A), name);
                module.release_text(input);
                module.release_text(units);
            }
        });

        it('gives copies: a later call does not change an earlier answer', () => {
            const first = parsers.parseVb('Sub A()\nSub B()\n');
            parsers.parseVb('Function C()\n');
            assert.deepEqual(first, [1, 2]);
        });

        it('refuses arguments that are not strings, or hold a NUL', () => {
            assert.throws(() => parsers.parseVb(null), TypeError);
            assert.throws(() => parsers.parseC(undefined), TypeError);
            assert.throws(() => parsers.replace('a', 1, 'b'), TypeError);
            assert.throws(() => parsers.parseC('f() {\0}'), RangeError);
            assert.throws(() => parsers.replace('a', 'a', 'b\0'), RangeError);
            assert.deepEqual(parsers.parseVb('Sub A()\n'), [1]); // usable after a refusal
        });

        // The module's allocator reuses what every call gave back: the same
        // calls over and over do not grow its memory.
        it('gives back every block it obtains', () => {
            const text = 'Sub a()\n x = a + \uD800a\nEnd Sub\n'.repeat(2000);
            const exercise = () => {
                parsers.parseVb(text);
                parsers.parseC(text);
                parsers.replace(text, 'a', 'bb');
                parsers.replace(text, 'zzz', '');
                assert.throws(() => parsers.replace(text, 'a', 'b\0'), RangeError);
            };
            for (let i = 0; i < 5; ++i) exercise();
            const before = memory.buffer.byteLength;
            for (let i = 0; i < 200; ++i) exercise();
            assert.equal(memory.buffer.byteLength, before);
        });
    });
}

// The module's functions return addresses as signed 32-bit numbers: from
// 2 GiB of memory up they arrive negative, and a package that computed with
// them as they come could place no text there, and so no text at all once
// its allocator worked above 2 GiB. Memory is grown to just below 2 GiB
// first, so that the texts' blocks straddle the boundary and lie above it.
for (const simd of variants) {
    describe(`memory above 2 GiB (${simd ? 'SIMD' : 'portable'} module)`, () => {
        it('scans and replaces as with little memory, and goes on', async (t) => {
            const { parsers, memory } = await instance(simd);
            const { parsers: below } = await instance(simd);
            const pageBytes = 65536;
            // The allocator claims the memory there is at its first call, and
            // asks for more at the end of the memory, so it is called first.
            assert.deepEqual(parsers.parseVb('Sub A()\n'), [1]);
            try {
                memory.grow(Math.ceil((2 ** 31 - 2 ** 20 - memory.buffer.byteLength) / pageBytes));
            } catch (error) {
                t.skip(`this engine cannot give a module 2 GiB of memory (${error.message})`);
                return;
            }
            const text = 'Sub a()\n x = a + a_b ' + '\u00E9'.repeat(3) + '\nEnd Sub\n';
            for (const repeats of [100000, 10, 300000, 1]) {
                const long = text.repeat(repeats);
                assert.deepEqual(parsers.parseVb(long), below.parseVb(long), `parseVb, ${repeats} repeats`);
                assert.deepEqual(parsers.parseC(long), below.parseC(long), `parseC, ${repeats} repeats`);
                assert.equal(parsers.replace(long, 'a', 'bb'), below.replace(long, 'a', 'bb'), `replace, ${repeats} repeats`);
            }
            assert.ok(memory.buffer.byteLength > 2 ** 31, `memory stayed at ${memory.buffer.byteLength} bytes`);
            assert.equal(parsers.replace('a b a', 'a', 'c'), 'c b c');
            assert.deepEqual(parsers.parseVb('Sub A()\n'), [1]);
        });
    });
}

describe('load', () => {
    it('gives the same object to every call for one module', async () => {
        assert.equal(await load(), await load());
        assert.equal((await load()).simd, engineHasSimd());
    });
});

// npm pack runs the prepack check: without the modules it says which command
// builds them, and exits 1, instead of failing on a missing file.
describe('npm pack', () => {
    const check = fileURLToPath(new URL('../scripts/check-modules.js', import.meta.url));
    it('names the command that builds missing modules', async () => {
        const empty = await mkdtemp(join(tmpdir(), 'corvale-no-modules-'));
        try {
            const run = spawnSync(process.execPath, [check, empty], { encoding: 'utf8' });
            assert.equal(run.status, 1);
            assert.match(run.stderr, /missing from .*\nBuild the modules first, from the project root: cmake --workflow --preset wasm\n$/);
            assert.doesNotMatch(run.stderr, /ENOENT|\n\s+at /);
        } finally {
            await rm(empty, { recursive: true });
        }
    });
    it('passes where the build put the modules', () => {
        const run = spawnSync(process.execPath, [check], { encoding: 'utf8' });
        assert.equal(run.status, 0, run.stderr);
    });
});
