// SPDX-License-Identifier: MIT
// The extension: starts corvale-language-server, which it carries in its
// node_modules, for the languages and files the server reads, through
// VS Code's own language client.

const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

async function activate(context) {
    // The server's own lists, so that the two never disagree.
    const { languageIds, sourceFilesGlob } = await import('corvale-language-server/src/languages.js');
    const server = require.resolve('corvale-language-server/bin/corvale-language-server.js');
    const documentSelector = [
        ...languageIds.map((language) => ({ scheme: 'file', language })),
        ...languageIds.map((language) => ({ scheme: 'untitled', language })),
        { scheme: 'file', pattern: sourceFilesGlob },
    ];
    const run = { module: server, transport: TransportKind.stdio };
    client = new LanguageClient('corvale', 'Corvale', { run, debug: run }, { documentSelector });
    context.subscriptions.push(client);
    await client.start();
}

function deactivate() {
    return client?.stop();
}

module.exports = { activate, deactivate };
