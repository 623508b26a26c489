// SPDX-License-Identifier: MIT
// corvale-parsers: procedure lines in Visual Basic and C-family text, and
// whole-word replacement, in a WebAssembly module.
//
// Texts are UTF-16 as JavaScript holds them: a character outside the Basic
// Multilingual Plane is two units, and lone surrogates are units like any
// other. Line numbers are 1-based and advance at each LF; a CR is never a
// line end.

export interface LoadOptions {
    /**
     * true: the module built with WebAssembly's vector instructions; false:
     * the one without. By default the first where the engine has them.
     */
    simd?: boolean;
}

export interface Parsers {
    /** Whether this is the module built with vector instructions. */
    readonly simd: boolean;

    /**
     * Lines on which Visual Basic procedures begin (Sub, Function, Get, Set,
     * Operator as whole words in code, unless the keyword before was End).
     */
    parseVb(text: string): number[];

    /**
     * Lines on which C, C++ and C# function bodies open: the line of the last
     * `(` before a `) {` at parenthesis depth 0.
     */
    parseC(text: string): number[];

    /**
     * `text` with every whole-word occurrence of `find` (exact, left to
     * right, not overlapping) replaced by `replacement`, which may be empty.
     * An empty `find` gives the text back. (`with`, the library's name for
     * the third argument, is a reserved word here.)
     */
    replace(text: string, find: string, replacement: string): string;
}

/**
 * Compiles and instantiates the module, once per variant: later calls give
 * the same object. Each realm (a page, a worker) has its own instance, so
 * calls never need a lock.
 *
 * Every function throws a TypeError for an argument that is not a string,
 * a RangeError for a text holding a NUL character (where the library would
 * stop reading), and a RangeError when the module cannot obtain memory.
 */
export function load(options?: LoadOptions): Promise<Parsers>;

/** Whether the engine has WebAssembly's vector instructions. */
export function engineHasSimd(): boolean;
