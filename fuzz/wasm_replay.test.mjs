// SPDX-License-Identifier: MIT
// The differential fuzz targets replayed under Node, in the WebAssembly
// module built with -msimd128 (corvale_differential.wasm, the wasm preset):
// each input goes through the reference walks and through the fast walks
// with every instruction set the module has (portable and WebAssembly SIMD),
// exactly as the native fuzzers take it (fuzz_input.hpp), and any difference
// traps and fails the test with the input.
//
// Inputs: the checked-in corpora; the inputs a native fuzzing run left in
// CORVALE_FUZZ_CORPORA/<target>/ (fuzz/run.sh keeps them in
// build/fuzz/scratch-corpus); every file under CORVALE_TEST_CORPUS and
// examples/; and texts made here from the rows' fragments (fragments_of in
// tests/row_tokens.hpp) and the dictionaries' entries, at every alignment.
//
//   node --test fuzz/wasm_replay.test.mjs     (after cmake --workflow --preset wasm)
//   CORVALE_WASM_DIFFERENTIAL=build/wasm/wasm/corvale_differential.wasm names the module.

import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('..', import.meta.url));
const modulePath = process.env.CORVALE_WASM_DIFFERENTIAL || join(root, 'build/wasm/wasm/corvale_differential.wasm');
const targets = ['parse_vb_differential', 'parse_c_differential', 'replace_differential'];
const generatedPerTarget = 3000;

function filesUnder(folder) {
    if (!folder || !existsSync(folder)) return [];
    const found = [];
    for (const name of readdirSync(folder).sort()) {
        const path = join(folder, name);
        if (statSync(path).isDirectory()) found.push(...filesUnder(path));
        else found.push(path);
    }
    return found;
}

// The module's C library writes a failed check's message to standard error
// before it traps: these few calls are all it imports.
function instantiate() {
    let messages = '';
    let memory;
    const wasi = {
        fd_write(fd, iovs, count, written) {
            const view = new DataView(memory.buffer);
            let total = 0;
            for (let i = 0; i < count; ++i) {
                const at = view.getUint32(iovs + 8 * i, true);
                const length = view.getUint32(iovs + 8 * i + 4, true);
                messages += new TextDecoder().decode(new Uint8Array(memory.buffer, at, length));
                total += length;
            }
            view.setUint32(written, total, true);
            return 0;
        },
        fd_seek: () => 70, // ESPIPE: standard error is no file
        fd_close: () => 0,
    };
    const module = new WebAssembly.Module(readFileSync(modulePath));
    const instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: wasi });
    memory = instance.exports.memory;
    instance.exports._initialize();
    return { exports: instance.exports, memory, takeMessages: () => [messages, (messages = '')][0] };
}

// A fuzz input from texts: UTF-16 units low byte first, a NUL unit between
// texts (fuzz_input.hpp).
function inputOf(texts) {
    const units = [];
    texts.forEach((text, i) => {
        if (i > 0) units.push(0);
        for (let k = 0; k < text.length; ++k) units.push(text.charCodeAt(k));
    });
    return new Uint8Array(Uint16Array.from(units).buffer);
}

function sourceText(path) {
    return readFileSync(path, 'utf8').replaceAll('\0', '');
}

// The entries of a fuzz dictionary (name="bytes" with \xNN escapes), as texts.
function dictionaryTexts(path) {
    const texts = [];
    for (const line of readFileSync(path, 'latin1').split('\n')) {
        const quoted = /^[^#=]*="(.*)"\s*$/.exec(line);
        if (!quoted) continue;
        const bytes = [];
        quoted[1].replace(/\\x([0-9A-Fa-f]{2})|\\(.)|(.)/g, (_, hex, escaped, plain) => {
            bytes.push(hex ? parseInt(hex, 16) : (escaped ?? plain).charCodeAt(0));
        });
        let text = '';
        for (let i = 0; i + 1 < bytes.length; i += 2) text += String.fromCharCode(bytes[i] | (bytes[i + 1] << 8));
        texts.push(text);
    }
    return texts;
}

// A small generator of numbers that starts from `start`, so that a failure
// repeats (mulberry32).
function generator(start) {
    let state = start >>> 0;
    return (bound) => {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return (((t ^ (t >>> 14)) >>> 0) % bound);
    };
}

function generatedInputs(target, pieces) {
    const inputs = [];
    for (let variant = 1; variant <= generatedPerTarget; ++variant) {
        const pick = generator(variant * 2654435761 + target.length);
        // Up to several groups of 64 units, and a leading pad that moves the
        // text to every alignment.
        let text = 'x'.repeat(variant % 64);
        const count = 1 + (variant % 160);
        for (let i = 0; i < count; ++i) text += pieces[pick(pieces.length)];
        if (target === 'replace_differential') {
            const find = pieces[pick(pieces.length)].trim() || 'a';
            inputs.push(inputOf([text, find, pieces[pick(pieces.length)]]));
        } else {
            inputs.push(inputOf([text]));
        }
    }
    return inputs;
}

describe('the fast walks in WebAssembly against the reference walks', () => {
    const module = instantiate();
    const { exports } = module;

    it('compares the WebAssembly SIMD walks too', () => assert.equal(exports.compares_simd128(), 1));

    // What the generated texts are made of, found once.
    let pieces;
    function generationPieces() {
        if (pieces) return pieces;
        const at = exports.row_fragments(); // may grow the memory: the buffer is taken after
        const units = new Uint16Array(exports.memory.buffer, at, exports.row_fragments_length());
        const rowFragments = new TextDecoder('utf-16le').decode(units).split('\0');
        pieces = [
            ...rowFragments,
            ...dictionaryTexts(join(root, 'fuzz/parse_vb.dict')),
            ...dictionaryTexts(join(root, 'fuzz/parse_c.dict')),
            ...dictionaryTexts(join(root, 'fuzz/replace.dict')),
        ].filter((piece) => piece !== '' && !piece.includes('\0'));
        return pieces;
    }

    function replay(target, input, what) {
        const block = exports.allocate_text(Math.ceil(input.length / 2));
        assert.notEqual(block, 0, 'the module could not obtain memory');
        new Uint8Array(exports.memory.buffer, block, input.length).set(input);
        try {
            exports[target](block, input.length);
        } catch (trap) {
            const bytes = Buffer.from(input).toString('base64');
            assert.fail(`${target} on ${what}: ${module.takeMessages().trim() || trap.message}\ninput (base64): ${bytes}`);
        } finally {
            exports.release_text(block);
        }
    }

    for (const target of targets) {
        it(`${target}: checked-in corpus, native fuzzing's inputs, sources and generated texts`, () => {
            const files = [
                ...filesUnder(join(root, 'fuzz/corpus', target)),
                ...filesUnder(process.env.CORVALE_FUZZ_CORPORA && join(process.env.CORVALE_FUZZ_CORPORA, target)),
            ];
            let replayed = 0;
            for (const file of files) {
                replay(target, readFileSync(file), file);
                ++replayed;
            }
            // Each source by itself; replace renames a frequent short word in it.
            const texts = (file) => target === 'replace_differential' ? [sourceText(file), 'if', 'when_'] : [sourceText(file)];
            for (const file of [...filesUnder(join(root, 'examples')), ...filesUnder(process.env.CORVALE_TEST_CORPUS)]) {
                replay(target, inputOf(texts(file)), file);
                ++replayed;
            }
            generatedInputs(target, generationPieces()).forEach((input, i) => replay(target, input, `generated input ${i + 1}`));
            replayed += generatedPerTarget;
            console.log(`${target}: ${replayed} inputs (${files.length} from corpora)`);
        });
    }
});
