// SPDX-License-Identifier: MIT
// The package's browser entry in a real browser: headless Chromium loads a
// page from a server on the loopback address that serves the package's
// folder (the modules as application/wasm, so that they compile while they
// stream in), and the page's answers are compared with the library's. Skipped
// where no Chromium is installed (Debian: chromium).

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname } from 'node:path';
import { it } from 'node:test';
import { promisify } from 'node:util';

const browsers = ['chromium', 'chromium-browser', 'google-chrome'];
const run = promisify(execFile);

async function installedBrowser() {
    for (const name of browsers) {
        try {
            await run(name, ['--version']);
            return name;
        } catch {
            // not this one
        }
    }
    return null;
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const packageFolder = new URL('../', import.meta.url);

const browser = await installedBrowser();

it('runs in a browser, fetching its modules', { skip: browser === null && 'no Chromium here' }, async () => {
    const server = createServer(async (request, response) => {
        try {
            const path = new URL(`.${new URL(request.url, 'http://host').pathname}`, packageFolder);
            const body = await readFile(path);
            response.writeHead(200, { 'Content-Type': types[extname(path.pathname)] ?? 'application/octet-stream' });
            response.end(body);
        } catch {
            response.writeHead(404).end();
        }
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
        const { port } = server.address();
        const { stdout } = await run(browser, [
            '--headless', '--no-sandbox', '--disable-gpu', '--virtual-time-budget=10000',
            '--dump-dom', `http://127.0.0.1:${port}/test/browser/page.html`,
        ], { timeout: 60000 });
        // JSON.stringify writes a lone surrogate as an escape, so it survives the dump.
        const answer = /<body>(ANSWERS|ERROR) (.*?)<\/body>/s.exec(stdout);
        assert.ok(answer, `no answer in the page:\n${stdout}`);
        assert.equal(answer[1], 'ANSWERS', answer[2]);
        const expected = (simd) => ({
            simd, vb: [1, 3], c: [1], replaced: '\uD800b b \u{1F600}b',
        });
        assert.deepEqual(JSON.parse(answer[2].replaceAll('&amp;', '&')), { simd: expected(true), portable: expected(false) });
    } finally {
        server.close();
    }
});
