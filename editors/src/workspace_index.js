// SPDX-License-Identifier: MIT
// The symbols of the workspace folders' files. The folders are listed once,
// on the first search; after that a file is read again only when the
// client says it changed on disk (workspace/didChangeWatchedFiles), at the
// next search. A file that cannot be read lists nothing.

import { fileURLToPath, pathToFileURL } from 'node:url';

import { scannerOfFile } from './languages.js';
import { listSourceFiles, readSource, wouldList } from './source_files.js';

export class WorkspaceIndex {
    /**
     * @param {(uri: string, scanner: string, text: string) => object[]} symbolsOf
     *   the symbols of a text, as documentSymbol gives them
     * @param {(message: string) => void} log
     */
    constructor(symbolsOf, log) {
        this.symbolsOf = symbolsOf;
        this.log = log;
        this.folders = [];
        this.files = null; // path -> { uri, symbols } (symbols null: to be read)
    }

    /** The folders to list: those of `folderUris` on disk (file: URIs). */
    setFolders(folderUris) {
        this.folders = folderUris.filter((uri) => uri.startsWith('file:')).map((uri) => fileURLToPath(uri));
        this.files = null;
    }

    /** A watched file was created (1), changed (2) or deleted (3). */
    fileChanged(uri, type) {
        if (this.files === null || !uri.startsWith('file:')) return;
        const path = fileURLToPath(uri);
        if (type === 3) this.files.delete(path);
        else if (this.folders.some((folder) => wouldList(folder, path))) this.files.set(path, { uri: pathToFileURL(path).href, symbols: null });
    }

    /** Each file's URI and symbols, in the folders' order and then by name. */
    *entries() {
        if (this.files === null) {
            this.files = new Map();
            for (const folder of this.folders)
                for (const path of listSourceFiles(folder)) this.files.set(path, { uri: pathToFileURL(path).href, symbols: null });
        }
        for (const [path, file] of this.files) {
            if (file.symbols === null) {
                try {
                    file.symbols = this.symbolsOf(file.uri, scannerOfFile(path), readSource(path));
                } catch (error) {
                    this.log(`${path}: not read: ${error.message}`);
                    file.symbols = [];
                }
            }
            yield [path, file];
        }
    }
}
