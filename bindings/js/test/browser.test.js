// SPDX-License-Identifier: MIT
// The package's browser entry in a real browser: headless Chromium loads a
// page from a server on the loopback address that serves the package's files
// under /package/ (the modules as application/wasm, so that they compile
// while they stream in) and the test page under /test/, and the page's
// answers from both modules are compared with the library's.
//
// The package is this folder, or the one CORVALE_JS_PACKAGE names: CI points
// it at the packed tarball installed by npm, so the browser gets exactly the
// files users get. The browser is the one CORVALE_CHROMIUM names (then it
// must run), or else the first of chromium, chromium-browser and
// google-chrome on the PATH; with none, the test is skipped.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, resolve, sep } from 'node:path';
import { it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);

async function runs(name) {
    try {
        await run(name, ['--version']);
        return true;
    } catch {
        return false;
    }
}

async function findBrowser() {
    const named = process.env.CORVALE_CHROMIUM;
    if (named) {
        if (!(await runs(named))) throw new Error(`CORVALE_CHROMIUM=${named} does not run`);
        return named;
    }
    for (const name of ['chromium', 'chromium-browser', 'google-chrome'])
        if (await runs(name)) return name;
    return null;
}

// A browser of its own, touching nothing outside the loopback server and a
// profile folder made for this run. Chromium's sandbox cannot start as root
// (a CI machine's user), and only then is it turned off.
function browserArguments(profile, url) {
    const asRoot = process.getuid?.() === 0;
    return [
        '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        `--user-data-dir=${profile}`, ...(asRoot ? ['--no-sandbox'] : []),
        '--virtual-time-budget=10000', '--dump-dom', url,
    ];
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const folders = {
    package: resolve(process.env.CORVALE_JS_PACKAGE ?? fileURLToPath(new URL('..', import.meta.url))),
    test: fileURLToPath(new URL('browser', import.meta.url)),
};

// /package/... and /test/... from their folders, nothing above them.
function fileFor(pathname) {
    const [, top, ...rest] = decodeURIComponent(pathname).split('/');
    const folder = folders[top];
    if (!folder) return null;
    const path = resolve(folder, join(...rest, ''));
    return path.startsWith(folder + sep) ? path : null;
}

const browser = await findBrowser();

it('runs in a browser, fetching its modules from the package', { skip: browser === null && 'no Chromium here' }, async () => {
    const served = [];
    const server = createServer(async (request, response) => {
        const { pathname } = new URL(request.url, 'http://loopback');
        const path = fileFor(pathname);
        try {
            if (path === null) throw new Error('outside the served folders');
            const body = await readFile(path);
            served.push(pathname);
            response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' });
            response.end(body);
        } catch {
            response.writeHead(404).end();
        }
    });
    await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
    const profile = await mkdtemp(join(tmpdir(), 'corvale-chromium-'));
    try {
        const { port } = server.address();
        const { stdout } = await run(browser, browserArguments(profile, `http://127.0.0.1:${port}/test/page.html`),
            { timeout: 60000 });
        // JSON.stringify writes a lone surrogate as an escape, so it survives the dump.
        const answer = /<body>(ANSWERS|ERROR) (.*?)<\/body>/s.exec(stdout);
        assert.ok(answer, `no answer in the page:\n${stdout}`);
        assert.equal(answer[1], 'ANSWERS', answer[2]);
        const expected = (simd) => ({
            simd, vb: [1, 3], c: [1], replaced: '\uD800b b \u{1F600}b',
        });
        assert.deepEqual(JSON.parse(answer[2].replaceAll('&amp;', '&')), { simd: expected(true), portable: expected(false) });
        for (const module of ['corvale_parsers.wasm', 'corvale_parsers_simd.wasm'])
            assert.ok(served.includes(`/package/wasm/${module}`), `${module} was not fetched: ${served.join(', ')}`);
    } finally {
        server.close();
        await rm(profile, { recursive: true, force: true });
    }
});
