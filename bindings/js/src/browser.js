// SPDX-License-Identifier: MIT
// The package in a browser (and any engine with fetch): the module is
// fetched from beside the package's code, compiled while it streams in where
// the server sends it as application/wasm. Bundlers recognise the
// `new URL(..., import.meta.url)` and ship the file with the bundle.
import { loader } from './parsers.js';

export { engineHasSimd } from './parsers.js';

const urls = {
    'corvale_parsers_simd.wasm': new URL('../wasm/corvale_parsers_simd.wasm', import.meta.url),
    'corvale_parsers.wasm': new URL('../wasm/corvale_parsers.wasm', import.meta.url),
};

export const load = loader(async (fileName) => {
    const response = await fetch(urls[fileName]);
    if (!response.ok) throw new Error(`corvale-parsers: ${fileName}: HTTP ${response.status}`);
    if (typeof WebAssembly.compileStreaming === 'function'
        && response.headers.get('Content-Type') === 'application/wasm')
        return WebAssembly.compileStreaming(response);
    return WebAssembly.compile(await response.arrayBuffer());
});
