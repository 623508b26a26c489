// SPDX-License-Identifier: MIT
// Run by `npm pack` (prepack): the package carries the WebAssembly modules,
// which the wasm build writes into wasm/; without them, say which command
// builds them rather than failing on a missing file. A folder given as the
// argument is looked at instead of wasm/.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { moduleFiles } from '../src/parsers.js';

const folder = process.argv[2] ?? fileURLToPath(new URL('../wasm/', import.meta.url));
const missing = Object.values(moduleFiles).filter((name) => !existsSync(join(folder, name)));
if (missing.length > 0) {
    console.error(`corvale-parsers: ${missing.join(' and ')} missing from ${folder}.\n` +
        'Build the modules first, from the project root: cmake --workflow --preset wasm');
    process.exit(1);
}
