// SPDX-License-Identifier: MIT
// Which of the library's scanners reads a document: by the language id the
// client gives it, and for an id the server does not know (an editor's own
// name for the language, or plain text) by the file's extension. The
// extensions are those the `corvale` program knows, with .dsr beside the
// other Visual Basic 6 files.

const scannerOfLanguageId = new Map([
    ['vb', 'vb'], ['vba', 'vb'], ['vbscript', 'vb'], ['vb6', 'vb'],
    ['c', 'c'], ['cpp', 'c'], ['csharp', 'c'],
]);

const scannerOfExtension = new Map([
    ...['.bas', '.cls', '.frm', '.ctl', '.dsr', '.vb'].map((extension) => [extension, 'vb']),
    ...['.c', '.h', '.cc', '.cpp', '.cxx', '.c++', '.hpp', '.hh', '.hxx', '.inl', '.cs']
        .map((extension) => [extension, 'c']),
]);

export const languageIds = [...scannerOfLanguageId.keys()];
// The files a scanner reads as one glob, for the client's file watcher and
// document selector: **/*.{bas,cls,...}.
export const sourceFilesGlob = `**/*.{${[...scannerOfExtension.keys()].map((extension) => extension.slice(1)).join(',')}}`;

function extensionOf(pathOrUri) {
    const name = pathOrUri.slice(pathOrUri.lastIndexOf('/') + 1);
    const dot = name.lastIndexOf('.');
    return dot <= 0 ? '' : name.slice(dot).toLowerCase();
}

/** 'vb', 'c', or undefined for a document neither scanner reads. */
export function scannerFor(languageId, pathOrUri) {
    return scannerOfLanguageId.get(languageId) ?? scannerOfExtension.get(extensionOf(pathOrUri));
}

/** The scanner of a file on disk, by its extension alone. */
export function scannerOfFile(path) {
    return scannerOfExtension.get(extensionOf(path));
}
