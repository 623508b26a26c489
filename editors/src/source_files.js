// SPDX-License-Identifier: MIT
// Source files on disk: the files of a folder a scanner reads, and a file's
// text, decoded as the `corvale` program decodes it: a byte-order mark
// decides (UTF-8, UTF-16LE, UTF-16BE); without one a file that is valid
// UTF-8 is UTF-8, and any other is Windows-1252, the code page Visual
// Basic 6 wrote its files in.

import { readdirSync, readFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';

import { scannerOfFile } from './languages.js';

const entered = (name) => !name.startsWith('.') && name !== 'node_modules';

/** Whether listSourceFiles(folder) would list `path`, were it there. */
export function wouldList(folder, path) {
    const inside = relative(folder, path).split(sep);
    return inside[0] !== '..' && inside.slice(0, -1).every(entered) && scannerOfFile(path) !== undefined;
}

/**
 * The files under `folder` that a scanner reads, in name order. Folders
 * whose name begins with a full stop (.git) and node_modules are not
 * entered, nor are links to folders.
 */
export function listSourceFiles(folder) {
    const found = [];
    const walk = (path) => {
        let entries;
        try {
            entries = readdirSync(path, { withFileTypes: true });
        } catch {
            return; // a folder that vanished or may not be read lists nothing
        }
        entries.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
        for (const entry of entries) {
            const child = join(path, entry.name);
            if (entry.isDirectory()) {
                if (entered(entry.name)) walk(child);
            } else if (entry.isFile() && scannerOfFile(entry.name) !== undefined) {
                found.push(child);
            }
        }
    };
    walk(folder);
    return found;
}

const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const codePage = new TextDecoder('windows-1252');

export function decodeSource(bytes) {
    if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return new TextDecoder('utf-8').decode(bytes);
    if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes);
    if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes);
    try {
        return utf8.decode(bytes);
    } catch {
        return codePage.decode(bytes);
    }
}

export function readSource(path) {
    return decodeSource(readFileSync(path));
}
