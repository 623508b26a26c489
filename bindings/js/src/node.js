// SPDX-License-Identifier: MIT
// The package under Node: the module's bytes come from the package's own
// wasm/ folder through Node's file API (the one place the package uses it).
import { readFile } from 'node:fs/promises';

import { loader } from './parsers.js';

export { engineHasSimd } from './parsers.js';

export const load = loader(async (fileName) =>
    WebAssembly.compile(await readFile(new URL(`../wasm/${fileName}`, import.meta.url))));
