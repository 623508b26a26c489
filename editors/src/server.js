// SPDX-License-Identifier: MIT
// The language server: the library's reported lines as document and
// workspace symbols, and its whole-word `replace` as rename, over one
// connection (standard input and output).

import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

import {
    createConnection, DidChangeWatchedFilesNotification, ErrorCodes, LSPErrorCodes, ResponseError,
    StreamMessageReader, StreamMessageWriter, TextDocuments, TextDocumentSyncKind,
} from 'vscode-languageserver/node';
import { TextDocument } from 'vscode-languageserver-textdocument';
import { load } from 'corvale-parsers';

import { documentSymbols } from './document_symbols.js';
import { scannerFor, sourceFilesGlob } from './languages.js';
import { MessageFraming } from './message_framing.js';
import { replacedOffsets, wordAt } from './rename.js';
import { reportedLines, scannedText } from './scanned_text.js';
import { VersionCache } from './version_cache.js';
import { wordUnits } from './word_units.js';
import { WorkspaceIndex } from './workspace_index.js';

/** workspace/symbol answers at most this many symbols. */
export const maxWorkspaceSymbols = 1000;

const { name, version } = createRequire(import.meta.url)('../package.json');
export const serverInfo = { name, version };

export function startServer(input, output) {
    const framing = new MessageFraming((message) => log(message));
    const reader = new StreamMessageReader(input.pipe(framing));
    const writer = new StreamMessageWriter(output);
    const connection = createConnection(reader, writer);
    const documents = new TextDocuments(TextDocument);
    const log = (message) => connection.console.error(message);

    // A message that cannot be read (a body that is not JSON) is logged and
    // dropped; the reader goes on with the next one.
    reader.onError((error) => log(`a message could not be read: ${error.message}`));

    let parsers;
    let isWordUnit;

    function symbolsOfText(scanner, text, positionAt) {
        if (scanner === undefined) return [];
        const scanned = scannedText(text);
        return documentSymbols(scanned, reportedLines(parsers, scanner, scanned), positionAt);
    }
    const openSymbols = new VersionCache((document) =>
        symbolsOfText(scannerFor(document.languageId, document.uri), document.getText(),
            (offset) => document.positionAt(offset)));
    const workspace = new WorkspaceIndex((uri, scanner, text) => {
        const document = TextDocument.create(uri, '', 0, text);
        return symbolsOfText(scanner, text, (offset) => document.positionAt(offset));
    }, log);

    function openDocument(uri) {
        if (parsers === undefined) throw new ResponseError(ErrorCodes.ServerNotInitialized, 'the server has not been initialized');
        const document = documents.get(uri);
        if (document === undefined)
            throw new ResponseError(LSPErrorCodes.RequestFailed, `${uri} is not open: the server answers for documents opened with textDocument/didOpen`);
        return document;
    }

    let watchesFiles = false;
    let followsFolders = false;
    let nestsSymbols = false;
    connection.onInitialize(async (params) => {
        parsers = await load();
        isWordUnit = wordUnits(parsers);
        const folders = params.workspaceFolders?.map((folder) => folder.uri) ?? (params.rootUri ? [params.rootUri] : []);
        workspace.setFolders(folders);
        watchesFiles = params.capabilities.workspace?.didChangeWatchedFiles?.dynamicRegistration === true;
        followsFolders = params.capabilities.workspace?.workspaceFolders === true;
        nestsSymbols = params.capabilities.textDocument?.documentSymbol?.hierarchicalDocumentSymbolSupport === true;
        return {
            capabilities: {
                textDocumentSync: { openClose: true, change: TextDocumentSyncKind.Incremental },
                documentSymbolProvider: true,
                workspaceSymbolProvider: true,
                renameProvider: { prepareProvider: true },
                workspace: { workspaceFolders: { supported: true, changeNotifications: true } },
            },
            serverInfo,
        };
    });

    connection.onInitialized(() => {
        if (watchesFiles) {
            connection.client.register(DidChangeWatchedFilesNotification.type, { watchers: [{ globPattern: sourceFilesGlob }] });
        }
        if (followsFolders) {
            connection.workspace.onDidChangeWorkspaceFolders(async () => {
                const folders = (await connection.workspace.getWorkspaceFolders()) ?? [];
                workspace.setFolders(folders.map((folder) => folder.uri));
            });
        }
    });

    connection.onDidChangeWatchedFiles(({ changes }) => {
        for (const { uri, type } of changes) workspace.fileChanged(uri, type);
    });

    documents.onDidClose(({ document }) => openSymbols.forget(document.uri));

    // A client that does not take DocumentSymbol gets the older
    // SymbolInformation, the same symbols with their document's URI.
    connection.onDocumentSymbol(({ textDocument }) => {
        const document = openDocument(textDocument.uri);
        const symbols = openSymbols.get(document);
        if (nestsSymbols) return symbols;
        return symbols.map(({ name, kind, range }) => ({ name, kind, location: { uri: document.uri, range } }));
    });

    connection.onWorkspaceSymbol(({ query }) => {
        const wanted = query.toLowerCase();
        const found = [];
        const add = (uri, symbols) => {
            for (const symbol of symbols) {
                if (found.length === maxWorkspaceSymbols) return false;
                if (symbol.name.toLowerCase().includes(wanted))
                    found.push({ name: symbol.name, kind: symbol.kind, location: { uri, range: symbol.range } });
            }
            return true;
        };
        const openPaths = new Set();
        for (const document of documents.all()) {
            if (document.uri.startsWith('file:')) openPaths.add(fileURLToPath(document.uri));
            if (!add(document.uri, openSymbols.get(document))) return found;
        }
        for (const [path, file] of workspace.entries()) {
            if (!openPaths.has(path) && !add(file.uri, file.symbols)) return found;
        }
        return found;
    });

    // The word at the position, in the scanned text of the document.
    function wordAtPosition({ textDocument, position }) {
        const document = openDocument(textDocument.uri);
        const text = scannedText(document.getText());
        return { document, text, found: wordAt(text, document.offsetAt(position), isWordUnit) };
    }

    connection.onPrepareRename((params) => {
        const { document, found } = wordAtPosition(params);
        if (found === null) return null;
        return { range: { start: document.positionAt(found.start), end: document.positionAt(found.end) }, placeholder: found.word };
    });

    connection.onRenameRequest((params) => {
        const { document, text, found } = wordAtPosition(params);
        if (found === null) throw new ResponseError(LSPErrorCodes.RequestFailed, 'there is no word at this position to rename');
        if (params.newName.includes('\0')) throw new ResponseError(LSPErrorCodes.RequestFailed, 'a new name cannot hold U+0000');
        const offsets = replacedOffsets(parsers, text, found.word);
        if (offsets === null) throw new ResponseError(LSPErrorCodes.RequestFailed, 'this document holds every UTF-16 unit; it cannot be renamed in');
        const edits = offsets.map((offset) => ({
            range: { start: document.positionAt(offset), end: document.positionAt(offset + found.word.length) },
            newText: params.newName,
        }));
        return { changes: { [document.uri]: edits } };
    });

    documents.listen(connection);
    connection.listen();
    return connection;
}
