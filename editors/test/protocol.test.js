// SPDX-License-Identifier: MIT
// Every request the server answers and every bad input it must survive,
// spoken over the protocol to the server in a child process, as an editor
// speaks to it. Expected symbols and edits are written out by hand; applied
// edits are held to the library's `replace`.

import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';

import { load } from 'corvale-parsers';
import { TextDocument } from 'vscode-languageserver-textdocument';

import { maxNameLength } from '../src/document_symbols.js';
import { maxWorkspaceSymbols } from '../src/server.js';
import { startSession } from './server_session.js';

const requestFailed = -32803;

// [line, character] pairs as LSP ranges.
const range = ([startLine, startCharacter], [endLine, endCharacter]) =>
    ({ start: { line: startLine, character: startCharacter }, end: { line: endLine, character: endCharacter } });

// What a symbol shows: its name, its range and its selection range.
const shown = (symbols) => symbols.map(({ name, kind, range: r, selectionRange: s }) =>
    ({ name, kind, range: [r.start.line, r.start.character, r.end.line, r.end.character],
        selection: [s.start.line, s.start.character, s.end.line, s.end.character] }));
const fn = (name, lineRange, selection) => ({ name, kind: 12, range: lineRange, selection });

function applyEdits(text, edits) {
    const document = TextDocument.create('file:///applied', '', 0, text);
    return TextDocument.applyEdits(document, edits);
}

describe('the language server over stdio', () => {
    let session;
    let uriCount = 0;
    const freshUri = (name) => `file:///memory/${++uriCount}/${name}`;
    before(async () => { session = await startSession(); });
    after(async () => { assert.equal(await session.close(), 0); });

    it('says what it offers: incremental sync, symbols, rename with prepareRename', () => {
        assert.deepEqual(session.capabilities.textDocumentSync, { openClose: true, change: 2 });
        assert.equal(session.capabilities.documentSymbolProvider, true);
        assert.equal(session.capabilities.workspaceSymbolProvider, true);
        assert.deepEqual(session.capabilities.renameProvider, { prepareProvider: true });
    });

    describe('textDocument/documentSymbol', () => {
        const cases = [
            { name: 'vb: one per procedure, End lines not', languageId: 'vb', file: 'a.vb',
                text: 'Public Function F() As Integer\nEnd Function\nPrivate Sub S()\nEnd Sub\n',
                expected: [fn('Public Function F() As Integer', [0, 0, 0, 30], [0, 0, 0, 30]),
                    fn('Private Sub S()', [2, 0, 2, 15], [2, 0, 2, 15])] },
            { name: 'vba: a line reported twice is two symbols', languageId: 'vba', file: 'a.bas',
                text: 'Sub A(): End Sub: Sub B()\n',
                expected: [fn('Sub A(): End Sub: Sub B()', [0, 0, 0, 25], [0, 0, 0, 25]),
                    fn('Sub A(): End Sub: Sub B()', [0, 0, 0, 25], [0, 0, 0, 25])] },
            { name: 'vbscript: blanks trimmed and joined, CR LF not in the range', languageId: 'vbscript', file: 'a.vbs',
                text: 'x = 1\r\n  Public \t Sub   X()  \r\nEnd Sub\r\n',
                expected: [fn('Public Sub X()', [1, 0, 1, 22], [1, 2, 1, 20])] },
            { name: 'vb6 (the extension\'s language)', languageId: 'vb6', file: 'a.cls',
                text: 'Property Get P()\nEnd Property\n', expected: [fn('Property Get P()', [0, 0, 0, 16], [0, 0, 0, 16])] },
            { name: 'c: the line of the last (', languageId: 'c', file: 'a.c',
                text: 'int main(void)\n{\n  if (x) {\n  }\n}\nvoid f() {\n}\n',
                expected: [fn('int main(void)', [0, 0, 0, 14], [0, 0, 0, 14]), fn('void f() {', [5, 0, 5, 10], [5, 0, 5, 10])] },
            { name: 'cpp: an initialiser list reports its last line', languageId: 'cpp', file: 'a.cpp',
                text: 'A::A() : x(1),\n  y(2) {\n}\n', expected: [fn('y(2) {', [1, 0, 1, 8], [1, 2, 1, 8])] },
            { name: 'csharp: bodies inside a class', languageId: 'csharp', file: 'a.cs',
                text: 'class A {\n  void M()\n  {\n  }\n}\n', expected: [fn('void M()', [1, 0, 1, 10], [1, 2, 1, 10])] },
            { name: 'an unknown language id goes by the extension (.frm)', languageId: 'basic', file: 'Form1.frm',
                text: 'Private Sub Form_Load()\nEnd Sub\n', expected: [fn('Private Sub Form_Load()', [0, 0, 0, 23], [0, 0, 0, 23])] },
            { name: 'neither a known id nor extension: no symbols', languageId: 'plaintext', file: 'notes.txt',
                text: 'Sub Main()\n', expected: [] },
            { name: 'a body with no ( before it (line 0) has no symbol', languageId: 'c', file: 'b.c',
                text: ') {\n}\nvoid g() {\n}\n', expected: [fn('void g() {', [2, 0, 2, 10], [2, 0, 2, 10])] },
            { name: 'lines end at LF only: a CR-only text is one line, spanning the client\'s lines', languageId: 'vb', file: 'cr.bas',
                text: 'Sub A()\rEnd Sub\rSub B()\r',
                expected: [fn('Sub A() End Sub Sub B()', [0, 0, 2, 7], [0, 0, 2, 7]), fn('Sub A() End Sub Sub B()', [0, 0, 2, 7], [0, 0, 2, 7])] },
            { name: 'U+0000 is read as a space: the lines after it are listed', languageId: 'vb', file: 'nul.bas',
                text: 'Sub A()\n\0x = 1\0\nEnd Sub\nSub\0B()\n',
                expected: [fn('Sub A()', [0, 0, 0, 7], [0, 0, 0, 7]), fn('Sub B()', [3, 0, 3, 7], [3, 0, 3, 7])] },
            { name: 'units outside the BMP count two', languageId: 'vb', file: 'astral.bas',
                text: "' \u{1F600}\n  Sub \u{1F600}()\n", expected: [fn('Sub \u{1F600}()', [1, 0, 1, 10], [1, 2, 1, 10])] },
        ];
        for (const { name, languageId, file, text, expected } of cases) {
            it(name, async () => {
                const uri = freshUri(file);
                session.open(uri, languageId, text);
                assert.deepEqual(shown(await session.symbols(uri)), expected, name);
            });
        }

        it('cuts long names with an ellipsis, never inside a surrogate pair', async () => {
            for (const filler of ['x', '\u{1F600}']) {
                const uri = freshUri('long.bas');
                const line = `Sub ${filler.repeat(200)}()`;
                session.open(uri, 'vb', `${line}\n`);
                const [symbol] = await session.symbols(uri);
                assert.equal(symbol.name.length <= maxNameLength, true, filler);
                assert.equal(symbol.name.endsWith('\u2026'), true, filler);
                assert.equal(line.startsWith(symbol.name.slice(0, -1)), true, filler);
                assert.equal(symbol.name.isWellFormed(), true, filler);
                assert.deepEqual(symbol.range.end, { line: 0, character: line.length }, filler);
            }
        });
    });

    describe('incremental sync', () => {
        it('applies ranged changes, several in one notification, and answers for the latest version', async () => {
            const uri = freshUri('edited.bas');
            session.open(uri, 'vb', 'Sub A()\nEnd Sub\n');
            assert.deepEqual((await session.symbols(uri)).map((s) => s.name), ['Sub A()']);
            // Insert a procedure before A, then rename A to Z in the same notification.
            session.change(uri, 2, [
                { range: range([0, 0], [0, 0]), text: 'Function F()\nEnd Function\n' },
                { range: range([2, 4], [2, 5]), text: 'Z' },
            ]);
            assert.deepEqual((await session.symbols(uri)).map((s) => [s.name, s.range.start.line]),
                [['Function F()', 0], ['Sub Z()', 2]]);
            // Delete the first two lines; then a whole-text change.
            session.change(uri, 3, [{ range: range([0, 0], [2, 0]), text: '' }]);
            assert.deepEqual((await session.symbols(uri)).map((s) => [s.name, s.range.start.line]), [['Sub Z()', 0]]);
            session.change(uri, 4, [{ text: "' gone\n" }]);
            assert.deepEqual(await session.symbols(uri), []);
        });

        it('a closed document is no longer answered for', async () => {
            const uri = freshUri('closed.bas');
            session.open(uri, 'vb', 'Sub A()\n');
            assert.equal((await session.symbols(uri)).length, 1);
            session.connection.sendNotification('textDocument/didClose', { textDocument: { uri } });
            await assert.rejects(session.symbols(uri), { code: requestFailed });
        });
    });

    describe('rename and prepareRename', () => {
        const cases = [
            { name: 'whole word and case-sensitive', text: 'x Foo FOO foo\nfoo_bar = foo + foo2\n', at: [0, 11],
                word: 'foo', wordRange: range([0, 10], [0, 13]), newName: 'bar',
                expected: 'x Foo FOO bar\nfoo_bar = bar + foo2\n' },
            { name: 'the cursor right after the word', text: 'int a = a1 + a;', at: [0, 5],
                word: 'a', wordRange: range([0, 4], [0, 5]), newName: 'count', expected: 'int count = a1 + count;' },
            { name: 'a Latin-1 letter is a word unit, ª is not', text: '\u00e9a a \u00aaa', at: [0, 3],
                word: 'a', wordRange: range([0, 3], [0, 4]), newName: 'b', expected: '\u00e9a b \u00aab' },
            { name: 'a shorter name, lines after a lone CR', text: 'total\rtotal = total\r\ntotals\n', at: [1, 9],
                word: 'total', wordRange: range([1, 8], [1, 13]), newName: 't', expected: 't\rt = t\r\ntotals\n' },
            { name: 'U+0000 bounds a word like a space', text: 'n\0n n\0', at: [0, 2],
                word: 'n', wordRange: range([0, 2], [0, 3]), newName: 'm', expected: 'm\0m m\0' },
            { name: 'an empty new name deletes', text: 'a b a', at: [0, 0],
                word: 'a', wordRange: range([0, 0], [0, 1]), newName: '', expected: ' b ' },
        ];
        for (const { name, text, at: [line, character], word, wordRange, newName, expected } of cases) {
            it(name, async () => {
                const uri = freshUri('renamed.c');
                session.open(uri, 'c', text);
                const position = { line, character };
                const prepared = await session.connection.sendRequest('textDocument/prepareRename', { textDocument: { uri }, position });
                assert.deepEqual(prepared, { range: wordRange, placeholder: word }, name);
                const edit = await session.connection.sendRequest('textDocument/rename', { textDocument: { uri }, position, newName });
                assert.deepEqual(Object.keys(edit.changes), [uri], name);
                assert.equal(applyEdits(text, edit.changes[uri]), expected, name);
                for (const { newText } of edit.changes[uri]) assert.equal(newText, newName, name);
            });
        }

        it('edits exactly what replace replaces', async () => {
            const parsers = await load();
            const text = 'aa a_a a a1 \u00e9a a\u00e9 \u0416a a.a a';
            const uri = freshUri('same.c');
            session.open(uri, 'c', text);
            const edit = await session.connection.sendRequest('textDocument/rename',
                { textDocument: { uri }, position: { line: 0, character: 30 }, newName: 'xyz' });
            assert.equal(applyEdits(text, edit.changes[uri]), parsers.replace(text, 'a', 'xyz'));
        });

        it('no word at the position: prepareRename answers null, rename an error', async () => {
            const uri = freshUri('blank.bas');
            session.open(uri, 'vb', 'a  = b\n');
            const at = { textDocument: { uri }, position: { line: 0, character: 2 } };
            assert.equal(await session.connection.sendRequest('textDocument/prepareRename', at), null);
            await assert.rejects(session.connection.sendRequest('textDocument/rename', { ...at, newName: 'x' }), { code: requestFailed });
        });

        it('a new name holding U+0000 is refused', async () => {
            const uri = freshUri('nul-name.bas');
            session.open(uri, 'vb', 'a = b\n');
            await assert.rejects(session.connection.sendRequest('textDocument/rename',
                { textDocument: { uri }, position: { line: 0, character: 0 }, newName: 'x\0y' }), { code: requestFailed });
        });
    });

    describe('bad input', () => {
        it('a document the server does not have: an error response for every request, and it goes on', async () => {
            const textDocument = { uri: freshUri('never-opened.bas') };
            const position = { line: 0, character: 0 };
            const requests = [
                ['textDocument/documentSymbol', { textDocument }],
                ['textDocument/prepareRename', { textDocument, position }],
                ['textDocument/rename', { textDocument, position, newName: 'x' }],
            ];
            for (const [method, params] of requests)
                await assert.rejects(session.connection.sendRequest(method, params), { code: requestFailed, message: /is not open/ }, method);
            const uri = freshUri('after.bas');
            session.open(uri, 'vb', 'Sub A()\n');
            assert.equal((await session.symbols(uri)).length, 1);
        });

        it('a document of 50 MB answers', async () => {
            const procedure = 'Public Sub Procedure()\r\n    x = "End Sub"\r\nEnd Sub\r\n';
            const count = Math.ceil(50e6 / procedure.length);
            const uri = freshUri('large.bas');
            session.open(uri, 'vb', procedure.repeat(count));
            const symbols = await session.symbols(uri);
            assert.equal(symbols.length, count);
            assert.deepEqual(symbols.at(-1).range, range([3 * (count - 1), 0], [3 * (count - 1), 22]));
            const edit = await session.connection.sendRequest('textDocument/rename',
                { textDocument: { uri }, position: { line: 1, character: 4 }, newName: 'y' });
            assert.equal(edit.changes[uri].length, count);
            session.connection.sendNotification('textDocument/didClose', { textDocument: { uri } });
        });

        // Each goes straight to the server's input, between two whole messages.
        const framed = (body) => Buffer.concat([Buffer.from(`Content-Length: ${Buffer.byteLength(body)}\r\n\r\n`), Buffer.from(body)]);
        const malformed = [
            { name: 'a body that is not JSON', bytes: framed('{"jsonrpc": "2.0", "id": 99, "method": ') },
            { name: 'JSON that is no message', bytes: framed('{"hello": "world"}') },
            { name: 'a JSON array', bytes: framed('[1, 2, 3]') },
            { name: 'a body that is not UTF-8', bytes: framed(Buffer.from([0x7b, 0xff, 0xfe, 0x7d])) },
            { name: 'an empty body', bytes: framed('') },
            { name: 'no Content-Length header', bytes: Buffer.from('Content-Type: application/json\r\n\r\n{"jsonrpc": "2.0", "method": "x"}') },
            { name: 'a Content-Length that is no number', bytes: Buffer.from('Content-Length: many\r\n\r\n{"jsonrpc": "2.0", "method": "x"}') },
            { name: 'bytes that are no header', bytes: Buffer.from('hello\n') },
        ];
        for (const { name, bytes } of malformed) {
            it(`a malformed message (${name}) is logged and the server goes on`, async () => {
                const loggedBefore = session.logged.length;
                session.raw(bytes);
                const uri = freshUri('still.bas');
                session.open(uri, 'vb', 'Sub A()\n');
                assert.equal((await session.symbols(uri)).length, 1, name);
                assert.equal(session.logged.length > loggedBefore, true, `${name}: nothing logged`);
            });
        }

        const badRequests = [
            { name: 'params missing', method: 'textDocument/documentSymbol', params: undefined },
            { name: 'a text document without a uri', method: 'textDocument/documentSymbol', params: { textDocument: {} } },
            { name: 'a position that is no position', method: 'textDocument/rename',
                params: { textDocument: { uri: 'file:///nothing.bas' }, position: 'here', newName: 'x' } },
            { name: 'a query that is no string', method: 'workspace/symbol', params: { query: 7 } },
            { name: 'a method it does not know', method: 'textDocument/hover',
                params: { textDocument: { uri: 'file:///x' }, position: { line: 0, character: 0 } } },
        ];
        for (const { name, method, params } of badRequests) {
            it(`a request with ${name} gets an error response`, async () => {
                await assert.rejects(session.connection.sendRequest(method, params), (error) => typeof error.code === 'number', name);
                const uri = freshUri('still.bas');
                session.open(uri, 'vb', 'Sub A()\n');
                assert.equal((await session.symbols(uri)).length, 1, name);
            });
        }
    });
});

describe('workspace/symbol', () => {
    let folder;
    let session;
    const write = (name, text) => {
        mkdirSync(join(folder, name, '..'), { recursive: true });
        writeFileSync(join(folder, name), text);
        return pathToFileURL(join(folder, name)).href;
    };
    const search = async (query) => (await session.connection.sendRequest('workspace/symbol', { query }))
        .map(({ name, location }) => `${location.uri.slice(pathToFileURL(folder).href.length + 1)}:${location.range.start.line + 1}: ${name}`);
    const changed = (uri, type) => session.connection.sendNotification('workspace/didChangeWatchedFiles', { changes: [{ uri, type }] });

    before(async () => {
        folder = mkdtempSync(join(tmpdir(), 'corvale-workspace-'));
        write('Module1.bas', 'Public Sub Initialise()\nEnd Sub\nPrivate Function Total() As Long\nEnd Function\n');
        write('src/ring.cpp', 'void push(float sample)\n{\n}\nint total_size() {\n}\n');
        write('src/Form1.frm', Buffer.from('Private Sub Gr\xfc\xdfe()\r\nEnd Sub\r\n', 'latin1')); // Windows-1252
        write('src/utf16.cs', Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('void Utf16Total() {\n}\n', 'utf16le')]));
        write('notes.txt', 'Sub NotScanned()\n');
        write('node_modules/dep/x.bas', 'Sub Dependency()\n');
        write('.git/y.bas', 'Sub Hidden()\n');
        session = await startSession({ workspaceFolders: [{ uri: pathToFileURL(folder).href, name: 'w' }] });
    });
    after(async () => {
        await session.close();
        rmSync(folder, { recursive: true, force: true });
    });

    it('asks to be told of changes to the files it reads', async () => {
        const [registration] = await session.registered;
        assert.equal(registration.method, 'workspace/didChangeWatchedFiles');
        const [{ globPattern }] = registration.registerOptions.watchers;
        for (const extension of ['bas', 'cls', 'frm', 'ctl', 'dsr', 'vb', 'c', 'h', 'cpp', 'cs']) assert.match(globPattern, new RegExp(`[{,]${extension.replace('+', '\\+')}[,}]`), extension);
    });

    it('lists the folder\'s files once, filtered by a case-insensitive substring', async () => {
        assert.deepEqual(await search('TOTAL'), [
            'Module1.bas:3: Private Function Total() As Long',
            'src/ring.cpp:4: int total_size() {',
            'src/utf16.cs:1: void Utf16Total() {',
        ]);
        assert.deepEqual(await search(''), [
            'Module1.bas:1: Public Sub Initialise()',
            'Module1.bas:3: Private Function Total() As Long',
            'src/Form1.frm:1: Private Sub Gr\u00fc\u00dfe()',
            'src/ring.cpp:1: void push(float sample)',
            'src/ring.cpp:4: int total_size() {',
            'src/utf16.cs:1: void Utf16Total() {',
        ]);
        assert.deepEqual(await search('nothing like this'), []);
    });

    it('an open document answers with its own text, once', async () => {
        const uri = pathToFileURL(join(folder, 'Module1.bas')).href;
        session.open(uri, 'vb', 'Sub Unsaved()\nEnd Sub\n');
        assert.deepEqual(await search('sub'), ['Module1.bas:1: Sub Unsaved()', 'src/Form1.frm:1: Private Sub Gr\u00fc\u00dfe()']);
        session.connection.sendNotification('textDocument/didClose', { textDocument: { uri } });
        assert.deepEqual(await search('sub'), ['Module1.bas:1: Public Sub Initialise()', 'src/Form1.frm:1: Private Sub Gr\u00fc\u00dfe()']);
    });

    it('reads a file again when told it changed, was created or deleted, and not before', async () => {
        const ring = write('src/ring.cpp', 'void pop()\n{\n}\n');
        assert.deepEqual(await search('pop'), [], 'read again without being told');
        changed(ring, 2);
        assert.deepEqual(await search('pop'), ['src/ring.cpp:1: void pop()']);
        const created = write('src/new/Class1.cls', 'Public Property Get Pop() As Long\nEnd Property\n');
        changed(created, 1);
        // Where the folders are not listed, a change is no reason to list a file.
        changed(write('node_modules/dep/Pop.bas', 'Sub Pop()\n'), 1);
        changed(write('.hidden/Pop.bas', 'Sub Pop()\n'), 1);
        changed(write('src/pop.txt', 'Sub Pop()\n'), 1);
        assert.deepEqual(await search('pop'), ['src/ring.cpp:1: void pop()', 'src/new/Class1.cls:1: Public Property Get Pop() As Long']);
        rmSync(join(folder, 'src/ring.cpp'));
        changed(ring, 3);
        assert.deepEqual(await search('pop'), ['src/new/Class1.cls:1: Public Property Get Pop() As Long']);
    });

    it(`answers at most ${maxWorkspaceSymbols} symbols`, async () => {
        const many = write('Many.bas', 'Sub Many()\nEnd Sub\n'.repeat(maxWorkspaceSymbols + 500));
        changed(many, 1);
        const found = await search('many');
        assert.equal(found.length, maxWorkspaceSymbols);
    });
});

describe('before initialize', () => {
    it('a request gets the error for a server not initialized, and initialize then works', async () => {
        const { spawn } = await import('node:child_process');
        const { createMessageConnection, StreamMessageReader, StreamMessageWriter } = await import('vscode-jsonrpc/node');
        const { serverBin } = await import('./server_session.js');
        const child = spawn(process.execPath, [serverBin, '--stdio'], { stdio: ['pipe', 'pipe', 'inherit'] });
        const client = createMessageConnection(new StreamMessageReader(child.stdout), new StreamMessageWriter(child.stdin));
        client.listen();
        try {
            const uri = 'file:///memory/early.bas';
            client.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'vb', version: 1, text: 'Sub A()\n' } });
            await assert.rejects(client.sendRequest('textDocument/documentSymbol', { textDocument: { uri } }), { code: -32002 });
            await client.sendRequest('initialize', { processId: null, rootUri: null, capabilities: {} });
            client.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'vb', version: 1, text: 'Sub A()\n' } });
            assert.equal((await client.sendRequest('textDocument/documentSymbol', { textDocument: { uri } })).length, 1);
        } finally {
            client.dispose();
            child.kill();
        }
    });
});

describe('a client without DocumentSymbol', () => {
    it('gets SymbolInformation: the same names and ranges, with the document\'s URI', async () => {
        const session = await startSession({ nestsSymbols: false });
        try {
            const uri = 'file:///memory/old-client.bas';
            session.open(uri, 'vb', 'Sub A()\nEnd Sub\n  Function B()\n');
            assert.deepEqual(await session.symbols(uri), [
                { name: 'Sub A()', kind: 12, location: { uri, range: range([0, 0], [0, 7]) } },
                { name: 'Function B()', kind: 12, location: { uri, range: range([2, 0], [2, 14]) } },
            ]);
        } finally {
            await session.close();
        }
    });
});

describe('symbols once per version', () => {
    it('the library scans a version once, however often it is asked for', async () => {
        // The server in this process, over a pair of streams, so that the
        // shared module's scans can be counted.
        const { PassThrough } = await import('node:stream');
        const { startServer } = await import('../src/server.js');
        const { createMessageConnection, StreamMessageReader, StreamMessageWriter } = await import('vscode-jsonrpc/node');
        const toServer = new PassThrough();
        const fromServer = new PassThrough();
        startServer(toServer, fromServer);
        const client = createMessageConnection(new StreamMessageReader(fromServer), new StreamMessageWriter(toServer));
        client.listen();
        await client.sendRequest('initialize', { processId: null, rootUri: null, capabilities: {} });
        client.sendNotification('initialized', {});
        const parsers = await load();
        const scan = parsers.parseVb;
        let scans = 0;
        parsers.parseVb = (text) => { scans += 1; return scan(text); };
        try {
            const uri = 'file:///memory/counted.bas';
            client.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'vb', version: 1, text: 'Sub A()\n' } });
            const ask = () => client.sendRequest('textDocument/documentSymbol', { textDocument: { uri } });
            for (let i = 0; i < 3; ++i) await ask();
            await client.sendRequest('workspace/symbol', { query: '' });
            assert.equal(scans, 1);
            client.sendNotification('textDocument/didChange', { textDocument: { uri, version: 2 }, contentChanges: [{ text: 'Sub B()\n' }] });
            assert.equal((await ask())[0].name, 'Sub B()');
            await ask();
            assert.equal(scans, 2);
        } finally {
            parsers.parseVb = scan;
            client.dispose();
        }
    });
});
