// SPDX-License-Identifier: MIT
// The library's five functions over a WebAssembly instance, with JavaScript
// strings and arrays. Only what every engine has: the loaders (node.js,
// browser.js) fetch the module's bytes their own way.
//
// Texts reach the module's memory as their exact UTF-16 units. TextEncoder
// writes a string as UTF-8 at memory speed, which the module widens to units
// (units_from_utf8); UTF-8 cannot carry a lone surrogate, for which
// TextEncoder writes U+FFFD, so the module stops at the first U+FFFD (and at
// a NUL), and a string that holds one is written unit by unit instead.
// Answers are copied out before a call returns, and every block the call
// obtained is given back on every path.
//
// The module's functions return addresses as signed 32-bit numbers: once its
// memory passes 2 GiB, an address from 2^31 up arrives negative, so every
// address is read unsigned (`>>> 0`) before JavaScript computes with it.

// An engine validates this module (one function returning a zero v128)
// only when it has WebAssembly's vector instructions.
const simdProbe = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version
    0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, // types: () -> v128
    0x03, 0x02, 0x01, 0x00, // one function of type 0
    0x0a, 0x16, 0x01, 0x14, 0x00, 0xfd, 0x0c, // code: v128.const
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x0b, // end
]);

/** Whether this engine runs the module built with vector instructions. */
export function engineHasSimd() {
    return WebAssembly.validate(simdProbe);
}

export const moduleFiles = {
    simd: 'corvale_parsers_simd.wasm',
    portable: 'corvale_parsers.wasm',
};

const encoder = new TextEncoder();
// fatal: a result holding a lone surrogate, which this decoder would replace,
// is read unit by unit instead. ignoreBOM: a leading U+FEFF is the text's own.
const decoder = new TextDecoder('utf-16le', { fatal: true, ignoreBOM: true });
// Units per String.fromCharCode call: well below any engine's argument limit.
const unitsPerPiece = 0x2000;

function outOfMemory() {
    return new RangeError('corvale-parsers: the module could not obtain memory');
}

function checkText(value, name) {
    if (typeof value !== 'string') throw new TypeError(`corvale-parsers: ${name} must be a string`);
}

function holdsNul(name) {
    return new RangeError(`corvale-parsers: ${name} contains a NUL character; the library reads up to the first one`);
}

/**
 * The API over an instance of either module.
 * @param {WebAssembly.Instance} instance
 * @param {boolean} simd whether it is the module with vector instructions
 */
export function bind(instance, simd) {
    const module = instance.exports;
    module._initialize(); // the C and C++ runtimes' start-up: once, before any call
    const memory = module.memory;

    // A new block holding `text` and its NUL; its address. A text holding a
    // NUL is refused, `name` naming it.
    function place(text, name) {
        const length = text.length;
        // The UTF-8 bytes (at most three per unit) go after the room for the
        // units and their NUL, so the widening never overtakes them.
        const byteRoom = 3 * length;
        const block = module.allocate_text(length + Math.ceil(byteRoom / 2)) >>> 0;
        if (block === 0) throw outOfMemory();
        // Until the block is handed to the caller, whatever throws (a view
        // the engine cannot make, a NUL) gives it back first.
        try {
            const bytesAt = block + 2 * (length + 1);
            const { written } = encoder.encodeInto(text, new Uint8Array(memory.buffer, bytesAt, byteRoom));
            if (module.units_from_utf8(block, length, bytesAt, written) >>> 0 === length) return block;

            // A NUL, a U+FFFD or a lone surrogate: unit by unit.
            const units = new Uint16Array(memory.buffer, block, length + 1);
            for (let i = 0; i < length; ++i) {
                const unit = text.charCodeAt(i);
                if (unit === 0) throw holdsNul(name);
                units[i] = unit;
            }
            units[length] = 0;
            return block;
        } catch (error) {
            module.release_text(block);
            throw error;
        }
    }

    // The NUL-terminated text at `address`, as a string.
    function read(address) {
        const buffer = memory.buffer;
        const rest = new Uint16Array(buffer, address, Math.floor((buffer.byteLength - address) / 2));
        const units = rest.subarray(0, rest.indexOf(0));
        try {
            return decoder.decode(units);
        } catch {
            let text = '';
            for (let i = 0; i < units.length; i += unitsPerPiece)
                text += String.fromCharCode.apply(null, units.subarray(i, i + unitsPerPiece));
            return text;
        }
    }

    function scan(scanner, text) {
        checkText(text, 'text');
        const block = place(text, 'text');
        try {
            const list = scanner(block) >>> 0;
            if (list === 0) throw outOfMemory();
            const count = new Int32Array(memory.buffer, list, 1)[0];
            return Array.from(new Int32Array(memory.buffer, list + 4, count));
        } finally {
            module.release_text(block);
        }
    }

    return {
        simd,
        parseVb: (text) => scan(module.parse_vb, text),
        parseC: (text) => scan(module.parse_c, text),
        replace(text, find, replacement) {
            checkText(text, 'text');
            checkText(find, 'find');
            checkText(replacement, 'with');
            const blocks = [];
            let result = 0;
            try {
                // One at a time: a block is listed for release before the next is made.
                blocks.push(place(text, 'text'));
                blocks.push(place(find, 'find'));
                blocks.push(place(replacement, 'with'));
                result = module.replace(blocks[0], blocks[1], blocks[2]) >>> 0;
                if (result === 0) throw outOfMemory();
                return read(result);
            } finally {
                module.free_string(result);
                for (const block of blocks) module.release_text(block);
            }
        },
    };
}

/**
 * Loads the module once per variant and binds it.
 * @param {(fileName: string) => Promise<WebAssembly.Module>} compile
 */
export function loader(compile) {
    const loaded = new Map();
    return function load(options = {}) {
        const simd = options.simd ?? engineHasSimd();
        if (simd && !engineHasSimd()) return Promise.reject(new Error('corvale-parsers: this engine has no WebAssembly SIMD'));
        if (!loaded.has(simd)) {
            const bound = compile(simd ? moduleFiles.simd : moduleFiles.portable)
                .then((compiled) => WebAssembly.instantiate(compiled, {}))
                .then((instance) => bind(instance, simd));
            bound.catch(() => loaded.delete(simd)); // a failed load may be tried again
            loaded.set(simd, bound);
        }
        return loaded.get(simd);
    };
}
