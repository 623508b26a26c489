#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// corvale-language-server --stdio: the language server over standard input
// and output, as editors start it.

import { serverInfo, startServer } from '../src/server.js';

const usage = 'usage: corvale-language-server --stdio\n';
// VS Code's client adds the editor's process id; the server learns it again
// from initialize, and stops when that process is gone.
const args = process.argv.slice(2).filter((arg) => !/^--clientProcessId=\d+$/.test(arg));
if (args.includes('--help') || args.includes('-h')) {
    process.stdout.write(usage);
} else if (args.includes('--version')) {
    process.stdout.write(`${serverInfo.name} ${serverInfo.version}\n`);
} else if (args.length === 1 && args[0] === '--stdio') {
    startServer(process.stdin, process.stdout);
} else {
    process.stderr.write(usage);
    process.exitCode = 2;
}
