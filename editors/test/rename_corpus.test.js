// SPDX-License-Identifier: MIT
// Rename's edits against the library's `replace` on real source: for every
// file of the corpus (CORVALE_TEST_CORPUS, or the corpus folder beside the
// project), its most frequent word is renamed, once to a shorter and once
// to a longer name, and the edits applied to the text must give exactly
// `replace`'s text.

import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { load } from 'corvale-parsers';

import { replacedOffsets, wordAt } from '../src/rename.js';
import { scannedText } from '../src/scanned_text.js';
import { decodeSource } from '../src/source_files.js';
import { wordUnits } from '../src/word_units.js';

const besideProject = fileURLToPath(new URL('../../../shared/corpus', import.meta.url));
const corpus = process.env.CORVALE_TEST_CORPUS || (existsSync(besideProject) ? besideProject : '');

function corpusFiles(folder) {
    return readdirSync(folder, { recursive: true, withFileTypes: true })
        .filter((entry) => entry.isFile() && !entry.name.endsWith('.md') && !entry.name.startsWith('.'))
        .map((entry) => join(entry.parentPath ?? entry.path, entry.name))
        .sort();
}

// The most frequent run of word units, and the offset of its first run.
function mostFrequentWord(text, isWordUnit) {
    const counts = new Map();
    for (let at = 0; at < text.length;) {
        const found = wordAt(text, at, isWordUnit);
        if (found === null || found.start < at) { at += 1; continue; }
        const seen = counts.get(found.word);
        counts.set(found.word, { count: (seen?.count ?? 0) + 1, first: seen?.first ?? found.start });
        at = found.end;
    }
    let best = null;
    for (const [word, { count, first }] of counts) if (best === null || count > best.count) best = { word, count, first };
    return best;
}

function applied(text, word, offsets, newName) {
    const pieces = [];
    let copied = 0;
    for (const offset of offsets) {
        assert.equal(text.slice(offset, offset + word.length), word, `an edit at ${offset} is not on the word`);
        assert.equal(offset >= copied, true, 'edits out of order or overlapping');
        pieces.push(text.slice(copied, offset), newName);
        copied = offset + word.length;
    }
    pieces.push(text.slice(copied));
    return pieces.join('');
}

describe('rename on the corpus', { skip: corpus === '' && 'no corpus (set CORVALE_TEST_CORPUS)' }, () => {
    it('the edits of every file\'s most frequent word give replace\'s text', async () => {
        const parsers = await load();
        const isWordUnit = wordUnits(parsers);
        const files = corpusFiles(corpus);
        assert.equal(files.length > 0, true, `no files under ${corpus}`);
        let renamed = 0;
        for (const file of files) {
            const text = scannedText(decodeSource(readFileSync(file)));
            const best = mostFrequentWord(text, isWordUnit);
            if (best === null) continue;
            const { word, first } = best;
            assert.equal(wordAt(text, first, isWordUnit).word, word, file);
            const offsets = replacedOffsets(parsers, text, word);
            for (const newName of [word.length > 1 ? 'x' : 'y', `${word}_renamed`])
                assert.equal(applied(text, word, offsets, newName) === parsers.replace(text, word, newName), true, `${file}: ${word} -> ${newName}`);
            renamed += 1;
        }
        console.log(`${renamed} files of ${files.length}, each with its most frequent word renamed`);
    });
});
