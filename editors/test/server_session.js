// SPDX-License-Identifier: MIT
// The server as an editor runs it: the package's bin in a child process,
// spoken to over its standard input and output with vscode-jsonrpc.

import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';

import { createMessageConnection, StreamMessageReader, StreamMessageWriter } from 'vscode-jsonrpc/node';

// CORVALE_LANGUAGE_SERVER names another copy (an installed package's bin).
export const serverBin = process.env.CORVALE_LANGUAGE_SERVER
    || fileURLToPath(new URL('../bin/corvale-language-server.js', import.meta.url));

/**
 * A started and initialised server. `logged` collects the messages of
 * window/logMessage, `registered` is the first registration it asks for,
 * `raw(bytes)` writes bytes straight to its input.
 */
export async function startSession({ workspaceFolders = null, watchesFiles = true, nestsSymbols = true } = {}) {
    const child = spawn(process.execPath, [serverBin, '--stdio'], { stdio: ['pipe', 'pipe', 'inherit'] });
    const connection = createMessageConnection(new StreamMessageReader(child.stdout), new StreamMessageWriter(child.stdin));
    const logged = [];
    let registered;
    const registrations = new Promise((resolve) => { registered = resolve; });
    connection.onNotification('window/logMessage', ({ message }) => logged.push(message));
    connection.onRequest('client/registerCapability', ({ registrations: added }) => {
        registered(added);
        return null;
    });
    connection.listen();
    const initialized = await connection.sendRequest('initialize', {
        processId: process.pid,
        rootUri: null,
        workspaceFolders,
        capabilities: {
            workspace: { didChangeWatchedFiles: { dynamicRegistration: watchesFiles } },
            textDocument: { documentSymbol: { hierarchicalDocumentSymbolSupport: nestsSymbols } },
        },
    });
    connection.sendNotification('initialized', {});
    const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
    return {
        connection,
        capabilities: initialized.capabilities,
        logged,
        registered: registrations,
        exited,
        raw: (bytes) => child.stdin.write(bytes),
        open(uri, languageId, text, version = 1) {
            connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId, version, text } });
        },
        change(uri, version, contentChanges) {
            connection.sendNotification('textDocument/didChange', { textDocument: { uri, version }, contentChanges });
        },
        symbols: (uri) => connection.sendRequest('textDocument/documentSymbol', { textDocument: { uri } }),
        async close() {
            await connection.sendRequest('shutdown');
            connection.sendNotification('exit');
            const code = await exited;
            connection.dispose();
            return code;
        },
    };
}
