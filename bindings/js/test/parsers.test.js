// SPDX-License-Identifier: MIT
// The package's functions on the model cases of the library's own tests, on
// both modules (with and without vector instructions, where the engine has
// them), and what only a JavaScript host meets: strings with lone
// surrogates, characters outside the Basic Multilingual Plane, arguments
// that are not strings or hold a NUL, and the blocks each call leaves behind.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { spawnSync } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engineHasSimd, load } from '../src/node.js';
import { bind, moduleFiles } from '../src/parsers.js';

const variants = engineHasSimd() ? [false, true] : [false];

// An instance of its own, whose memory the test can watch, with the API over it.
async function instance(simd) {
    const bytes = await readFile(new URL(`../wasm/${simd ? moduleFiles.simd : moduleFiles.portable}`, import.meta.url));
    const { instance: created } = await WebAssembly.instantiate(bytes, {});
    return { parsers: bind(created, simd), memory: created.exports.memory, module: created.exports };
}

// [name, text, expected lines]
const visualBasicCases = [
    ["empty text", "", []],
    ["one sub", "Sub Main()\n  x = 1\nEnd Sub\n", [1]],
    ["function and sub", "Public Function F() As Integer\nEnd Function\nPrivate Sub S()\nEnd Sub\n",
    [1,3]],
    ["property get and set",
        "Property P As Integer\n  Get\n  End Get\n  Set(v)\n  End Set\nEnd Property\n", [2, 4]],
    ["End If swallows Exit Sub",
        "Sub A()\n  If x Then\n  End If\n  Exit Sub\nEnd Sub\nSub B()\nEnd Sub\n", [1, 6]],
    ["Exit Sub reported without End If", "Sub A()\n  Exit Sub\nEnd Sub\n", [1, 2]],
    ["comments and strings",
        "' Sub in a comment\nREM Sub in a rem comment\ns = \"Sub \"\"quoted\"\" Sub\"\nSub Real()\n",
    [4]],
    ["words containing sub", "Sub_x = 1\nmy_sub()\nsub2 = 3\nSUB Z()\n", [4]],
    ["rem after code, then operator", "x = 1 rem comment Sub no\nOperator +(a, b)\nEnd Operator\n",
    [2]],
    ["remark is not rem", "remark = Sub\n", [1]],
    ["rem at the end of the text", "x rem", []],
    ["sub at the first unit", "sub", [1]],
    ["end at the first unit", "End\nSub B()\n", []],
    ["after-closer crosses many lines", "End Property\n\n\nx = 1\nFunction F()\nSub G()\n", [6]],
    ["two procedures on one line", "Sub A(): End Sub: Sub B()\n", [1, 1]],
    ["full stop is a boundary", "x = a.Sub(1)\n", [1]],
    ["declare lines", "Declare Sub Beep Lib \"k\" ()\nDeclare Function F Lib \"k\" () As Long\n",
    [1, 2]],
    ["Latin-1 letters are word units", "\u00C9Sub\nSub\u00E9\nSub\n", [3]],
    ["micro sign is a boundary", "\u00B5Sub\n", [1]],
    ["non-Latin letter is a word unit", "\u0416Sub\nSub\u4E00\n", []],
    ["unterminated string runs to the end", "s = \"a\nSub X()\n", []],
    ["string does not end at a line end", "s = \"a\nSub\" : Sub Y()\n", [2]],
    ["doubled quote at the end of a string", "s = \"\"\"\"\nSub Z()\n", [2]],
    ["comment ends at LF only", "' a\rSub X()\nSub Y()\n", [2]],
    ["CR is not a line end", "Sub A()\rEnd Sub\rSub B()\r", [1, 1]],
    ["CR LF line ends", "Sub A()\r\nEnd Sub\r\nSub B()\r\n", [1, 3]],
    ["keyword in mixed case", "fUnCtIoN f()\nEnD fUnCtIoN\nGeT\n", [1, 3]],
    ["get and set as whole words only", "getter = setter\nx.Get\n", [2]],
    ["apostrophe inside a string", "s = \"it's\"\nSub A()\n", [2]],
];

// [name, text, expected lines]
const cFamilyCases = [
    // Bodies that follow a parameter list.
    ["empty text", "", []],
    ["no brace at all", "int f(void);\n", []],
    ["definitions with an if block inside",
        "int main(void)\n{\n  if (x) {\n  }\n}\nvoid f() {\n}\n", [1, 6]],
    ["brace on a later line, after blanks", "void f()\r\n\r\n\t \r\n{\r\n}\r\n", [1]],
    ["CR LF line ends", "#include <a.h>\r\nvoid v()\r\n{\r\n}\r\n", [2]],
    ["two bodies on one line", "void a() {} void b() {}\n", [1, 1]],
    ["qualifier between ) and {",
        "void u() const {\n}\nvoid o() override {\n}\nvoid n() noexcept {\n}\nvoid w() /* c */ {\n}\n",
    [7]],
    ["expression-bodied lambda", "Action a = x => {\n};\n", []],
    ["K&R parameter declarations", "int f(a)\nint a;\n{\n}\n", []],
    ["type and initialiser braces", "struct S { int a; };\nint v[] = { 1, 2 };\nenum E { A, B };\n", []],
    ["top-level if", "if (x) {\n}\n", [1]],
    ["cast then brace initialiser at top level", "auto p = (Point) { 1, 2 };\n", [1]],
    ["lambda in a call, lambda assigned at top level",
        "f(a, []() { return 1; });\nauto l = []() {\n};\n", [2]],
    ["unclosed parenthesis hides later bodies", "f(\nvoid g() {\n}\n", []],
    ["surplus closing parentheses leave the depth at 0", "))\nvoid f() {\n}\n", [2]],
    ["surplus closing braces leave the depth at 0", "}}}\nvoid z() {\n  if (x) {\n  }\n}\nvoid w() {\n}\n",
    [2, 6]],
    ["no ( seen: line 0", ") {\n}\n", [0]],

    // Comments, literals and directives: their braces and parentheses do not
    // count, nor do they come between a `)` and its `{`.
    ["line comment", "// void g() {\nvoid k() {\n}\n", [2]],
    ["line comment ends at LF, not CR", "// a\rvoid g() {\n}\nvoid k() {\n}\n", [3]],
    ["backslash does not continue a line comment", "// note \\\nvoid k() {\n}\n", [2]],
    ["block comment over lines", "/* void g() {\n } */ void k() {\n}\n", [2]],
    ["comment start is not its end", "/*/ void g() {\n}\n/*/ void k() {\n}\n", [3]],
    ["unterminated block comment runs to the end", "/* void g() {\nvoid k() {\n}\n", []],
    ["comment between ) and {", "void f()\n// why\n{\n}\n", [1]],

    ["directive", "#include <x.h>\nvoid k() {\n}\n", [2]],
    ["directive anywhere in code", "int a; # void g() {\nvoid k() {\n}\n", [2]],
    ["directive continued by backslash LF",
        "#define X() { \\\n  }\nvoid m(int a,\n       int b)\n{\n}\n", [3]],
    ["directive continued by backslash CR LF", "#define M \\\r\n  1\nvoid y() {\n}\n", [3]],
    ["continuation lines are counted",
        "#define LOOP(a) \\\n  do { \\\n    f(a); \\\n  } while (0)\nvoid k() {\n}\n", [5]],
    ["backslash not before a line end", "#define A '\\' x\nvoid k() {\n}\n", [2]],
    ["comment and quotes inside a directive are directive text",
        "#define Q \" ' /* c\nvoid k() {\n}\n", [2]],
    ["code between directives counts",
        "void f() {\n#if 0\n}\n#endif\n}\nvoid g() {\n}\n", [1, 6]],
    ["directive between ) and {", "void f()\n#ifdef X\n{\n}\n", [1]],

    ["brace in a string", "void f() { g(\"}\"); }\nvoid h() {\n}\n", [1, 2]],
    ["escaped quotation mark stays in the string", "s = \"a\\\"){\";\nvoid k() {\n}\n", [2]],
    ["escaped backslash before the closing quotation mark", "s = \"a\\\\\"; f() {\n}\n", [1]],
    ["string over lines", "s = \"a\nb{\";\nvoid k() {\n}\n", [3]],
    ["unterminated string runs to the end", "s = \"a;\nvoid k() {\n}\n", []],
    ["string between ) and {", "void f() \"s\" {\n}\n", [1]],

    ["brace in a character literal", "c = '{';\nvoid k() {\n}\n", [2]],
    ["escaped apostrophe", "c = '\\'';\nvoid k() {\n}\n", [2]],
    ["escaped backslash before the closing apostrophe", "c = '\\\\'; f() {\n}\n", [1]],
    ["character literal over lines", "c = '\n{';\nvoid k() {\n}\n", [3]],

    ["verbatim string with a doubled quotation mark", "string s = @\"a\"\"b\";\nvoid r() {\n}\n",
    [2]],
    ["backslash does not escape in a verbatim string", "p = @\"c:\\\"; f() {\n}\n", [1]],
    ["doubled quotation mark then backslash", "s = @\"a\"\"\\\"; f() {\n}\n", [1]],
    ["verbatim string over lines", "s = @\"a\n{\n\"; void k() {\n}\n", [3]],

    ["raw string with a quotation mark inside", "auto s = R\"(x\"y)\";\nvoid t() {\n}\n", [2]],
    ["raw string in lower case", "s = r\"(x\"y)\"; f() {\n}\n", [1]],
    ["prefixed raw string", "s = u8R\"(a\"b)\"; f() {\n}\n", [1]],
    ["raw string over lines, backslash kept", "s = R\"(a\\\n{\")\"; f() {\n}\n", [2]],
    ["raw string with a delimiter is an ordinary string",
        "auto s = R\"d(\")d\";\nvoid t() {\n}\n", []],

    // An apostrophe right after a letter or digit opens no character literal.
    ["digit separators", "int n = 1'000'000;\nvoid q() {\n}\n", [2]],
    ["hexadecimal digit separators", "int n = 0xFF'FF;\nvoid q() {\n}\n", [2]],
    ["prefixed literal swallows the rest of the text", "wchar_t c = L'{';\nvoid f() {\n}\n", []],
    ["after an underscore a literal opens", "x_'{'; void f() {\n}\n", [1]],
    ["at the first unit a literal opens", "'{'\nvoid f() {\n}\n", [2]],
    ["closing apostrophe after a letter", "c = 'a'; void f() {\n}\n", [1]],
    ["after the micro sign a literal opens", "\u00B5'{'; void f() {\n}\n", [1]],
    ["after superscript one none opens", "\u00B9'{'; void f() {\n}\n", []],
    ["after a Cyrillic letter none opens", "\u0416'{'; void f() {\n}\n", []],
    ["apostrophe in a string", "s = \"it's\"; void f() {\n}\n", [1]],

    // Arming only while no reported body is open.
    ["methods and a property in a class",
        "class A {\n  void M()\n  {\n  }\n  int P { get { return 1; } }\n};\n", [2]],
    ["class in a namespace",
        "namespace N {\nclass C {\n  void f() {\n    if (x) { g(); }\n  }\n  void h()\n  {\n  }\n};\n}\nint main() {\n}\n",
    [3, 6, 11]],
    ["disarmed by the body's own closing brace", "namespace N {\nvoid f() {\n}\nvoid g() {\n}\n}\n",
    [2, 4]],
    ["C# members",
        "class C {\n  int P { get { return 1; } }\n  int Q => 2;\n  void M() => N();\n  void R() {\n  }\n}\n",
    [5]],
    ["brace right after a body", "void f() { g() }\n{\n}\n", [1]],
    ["surplus closing brace inside a body", "void f() {\n}}\nvoid g() {\n}\n", [1, 3]],
    ["nested blocks and lambdas inside a body",
        "void f() {\n  for (;;) {\n    auto l = [](int) { return 0; };\n  }\n  if (a) {\n  }\n}\n", [1]],

    // The line of the last open parenthesis.
    ["parameters over lines", "void m(int a,\n       int b)\n{\n}\n", [1]],
    ["function-pointer parameter",
        "static int run(int argc,\n               void (*done)(int),\n               char **argv)\n{\n}\n",
    [2]],
    ["initialiser list on the signature's line", "A::A() : x(1),\n  y(2) {\n}\n", [2]],
    ["initialiser list over lines", "W::W(int a, int b)\n    : first(a),\n      second(b)\n{\n}\n",
    [3]],
    ["brace initialiser ends the list", "A::A()\n  : v{1}\n{\n}\n", []],
    ["attribute line before a C# method", "[Test(\"a\")]\npublic void M()\n{\n}\n", [2]],
    ["condition over lines", "if (a &&\n    (b))\n{\n}\n", [2]],
];

// [name, text, find, with, expected]
const replaceCases = [
    ["identifier among longer ones", "int a = a1 + a;", "a", "b", "int b = a1 + b;"],
    ["underscore joins words", "foo_a a_foo a", "a", "zz", "foo_a a_foo zz"],
    ["underscore on either side", "_a a_ _a_ a", "a", "b", "_a a_ _a_ b"],
    ["digit neighbours", "1a a1 a", "a", "b", "1a a1 b"],
    ["whole text", "name", "name", "id", "id"],
    ["at start and end", "a+a", "a", "b", "b+b"],
    ["punctuation and line ends", "(a)\r\n[a]\t{a};a.a", "a", "x", "(x)\r\n[x]\t{x};x.x"],
    ["empty text", "", "a", "b", ""],
    ["no occurrence", "nothing here", "zebra", "b", "nothing here"],
    ["find longer than the text", "ab", "abc", "x", "ab"],
    ["find cut off by the end", "x abc ab", "abc", "y", "x y ab"],
    ["only occurrence becomes empty", "a", "a", "", ""],
    ["empty with removes words", "a b a ab", "a", "", " b  ab"],
    ["case-sensitive", "x Foo FOO foo", "foo", "bar", "x Foo FOO bar"],
    ["case-sensitive outside ASCII", "\u00C9t\u00E9 \u00E9t\u00E9", "\u00E9t\u00E9", "s",
        "\u00C9t\u00E9 s"],
    ["non-overlapping, none whole", "aaaa", "aa", "x", "aaaa"],
    ["non-overlapping, search resumes after", "aaa aa", "aa", "x", "aaa x"],
    ["adjacent occurrences see each other", "aa", "a", "b", "aa"],
    ["adjacent across a separator", "a,a a;a", "a", "b", "b,b b;b"],
    ["adjacent repeated token", "abab ab", "ab", "x", "abab x"],
    // The left neighbour is the input's ".a"'s "a", a word unit, even though
    // the output has "+" there.
    ["left neighbour from the input", ".a.a", ".a", "+", "+.a"],
    // The boundaries are about the neighbours only, whatever find holds.
    ["find of punctuation", "a+b a + b", "+", "-", "a+b a - b"],
    ["with contains find", "a a", "a", "aa", "aa aa"],
    ["with contains find as a word", "a.a", "a", "a a", "a a.a a"],
    ["with equals find", "a ab a", "a", "a", "a ab a"],
    ["e acute 0xE9 is a word unit", "\u00E9a a", "a", "b", "\u00E9a b"],
    ["feminine ordinal 0xAA is not", "\u00AAa a", "a", "b", "\u00AAb b"],
    ["micro sign 0xB5 is not", "\u00B5a", "a", "b", "\u00B5b"],
    ["masculine ordinal 0xBA is not", "a\u00BA", "a", "b", "b\u00BA"],
    ["superscript one 0xB9 is", "a\u00B9 \u00B9a", "a", "b", "a\u00B9 \u00B9a"],
    ["superscript two 0xB2 is", "a\u00B2", "a", "b", "a\u00B2"],
    ["multiplication 0xD7 is not", "a\u00D7a", "a", "b", "b\u00D7b"],
    ["division 0xF7 is not", "a\u00F7a", "a", "b", "b\u00F7b"],
    ["A grave 0xC0 and y diaeresis 0xFF are", "\u00C0a a\u00FF", "a", "b",
        "\u00C0a a\u00FF"],
    ["Cyrillic letter is", "\u0436a a\u0436", "a", "b", "\u0436a a\u0436"],
    ["em dash is not", "a\u2014a", "a", "b", "b\u2014b"],
    ["surrogates are not", "\u{1F600}a\u{1F600}", "a", "b", "\u{1F600}b\u{1F600}"],
    ["non-ASCII find", "Gr\u00F6\u00DFe gr\u00F6\u00DFe", "gr\u00F6\u00DFe", "size",
        "Gr\u00F6\u00DFe size"],
    ["longer with shifts the rest", "x = y + x", "x", "value", "value = y + value"],
];

const lineFeeds = (count) => '\n'.repeat(count);

for (const simd of variants) {
    const { parsers, memory, module } = await instance(simd);
    describe(simd ? 'the module with vector instructions' : 'the portable module', () => {

        it('is the module asked for', () => assert.equal(parsers.simd, simd));

        it('reports Visual Basic procedure lines', () => {
            for (const [name, text, lines] of visualBasicCases)
                assert.deepEqual(parsers.parseVb(text), lines, name);
        });

        it('reports C-family function bodies', () => {
            for (const [name, text, lines] of cFamilyCases)
                assert.deepEqual(parsers.parseC(text), lines, name);
        });

        it('replaces whole words only', () => {
            for (const [name, text, find, replacement, expected] of replaceCases)
                assert.equal(parsers.replace(text, find, replacement), expected, name);
        });

        it('counts lines past sixteen bits', () => {
            assert.deepEqual(parsers.parseVb(lineFeeds(70000) + 'Sub Far()\n'), [70001]);
            assert.deepEqual(parsers.parseC(lineFeeds(65535) + 'void f(int a,\n  int (*g)(int))\n{\n}\n'), [65537]);
            assert.deepEqual(parsers.parseC(lineFeeds(65534) + '#define A \\\n  B\nvoid f() {\n}\n'), [65537]);
        });

        // Each unit reaches the library as it is in the string: a lone
        // surrogate is a unit that is no word unit, whichever route the text
        // takes into memory, and comes back unchanged.
        it('passes every unit through, lone surrogates included', () => {
            const cases = [
                ['lone high surrogate', '\uD800a a', 'a', 'b', '\uD800b b'],
                ['lone low surrogate', 'a\uDC00 a', 'a', 'b', 'b\uDC00 b'],
                ['pair around the word', '\u{1F600}a\u{1F600}', 'a', 'b', '\u{1F600}b\u{1F600}'],
                ['lone surrogate in find and with', 'x\uDBFF x', 'x\uDBFF', '\uDC00y', '\uDC00y x'],
                ['reversed pair', '\uDE00\uD83D', '\uD83D', 'z', '\uDE00z'],
                ['byte order mark kept, no word unit', '\uFEFFa', 'a', 'b', '\uFEFFb'],
                ['every plane', 'a\u00E9 \u0800 \uFFFD \uFFFF \u{10000} \u{10FFFF} a', 'a', '\uFFFF',
                    'a\u00E9 \u0800 \uFFFD \uFFFF \u{10000} \u{10FFFF} \uFFFF'],
            ];
            for (const [name, text, find, replacement, expected] of cases)
                assert.equal(parsers.replace(text, find, replacement), expected, name);
            // Every unit but NUL, through both routes into memory: as UTF-8
            // (every character but U+FFFD), then unit by unit (with U+FFFD,
            // and with lone surrogates at the end).
            let everyUnit = '';
            for (let u = 1; u < 0x10000; ++u)
                if ((u < 0xD800 || u > 0xDFFF) && u !== 0xFFFD) everyUnit += String.fromCharCode(u);
            for (let c = 0x10000; c <= 0x10FFFF; c += 0x1FFF) everyUnit += String.fromCodePoint(c);
            for (const text of [everyUnit, everyUnit + '\uFFFD', everyUnit + '\uDBFF\uD800\uDFFF\uDC00'])
                assert.equal(parsers.replace(text, 'zz', 'y'), text);
            assert.deepEqual(parsers.parseVb('\uD800Sub\n\uDFFF Sub\u00E9\nSub\uDC00\n'), [1, 3]);
            assert.deepEqual(parsers.parseC('\uD800\'{\'; void f() {\n}\n'), [1]);
        });

        it('reads long texts, and the result of replace, whole', () => {
            const part = 'alpha alphabet _alpha alpha \u00E9\u{1F600}\n';
            const text = part.repeat(50000);
            assert.equal(parsers.replace(text, 'alpha', 'omega_long'),
                'omega_long alphabet _alpha omega_long \u00E9\u{1F600}\n'.repeat(50000));
            assert.equal(parsers.replace(text + '\uD800', 'alpha', 'o'), 'o alphabet _alpha o \u00E9\u{1F600}\n'.repeat(50000) + '\uD800');
            const procedures = 'Sub A()\nEnd Sub\n'.repeat(100000);
            const lines = parsers.parseVb(procedures);
            assert.equal(lines.length, 100000);
            assert.equal(lines[99999], 199999);
        });

        // The widening stops before a NUL or U+FFFD (what TextEncoder writes
        // for a lone surrogate) and before bytes that are no UTF-8, and writes
        // no more units than asked for, the NUL after them.
        it('widens UTF-8, stopping where the host must write unit by unit', () => {
            const ascii = (text) => [...text].map((c) => c.charCodeAt(0));
            const cases = [
                ['ASCII past sixteen bytes', ascii('abcdefghijklmnopqrstuvwxyz'), 40, 'abcdefghijklmnopqrstuvwxyz'],
                ['two, three and four bytes', [0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80], 8, '\u00E9\u20AC\u{1F600}'],
                ['NUL in the first sixteen', ascii('abcdefghij\0klmnopqrstuvwxyz'), 40, 'abcdefghij'],
                ['NUL after them', ascii('abcdefghijklmnopq\0rst'), 40, 'abcdefghijklmnopq'],
                ['U+FFFD', [0x61, 0xEF, 0xBF, 0xBD, 0x62], 8, 'a'],
                ['lone continuation byte', [0x61, 0x80, 0x62], 8, 'a'],
                ['cut sequence', [0x61, 0xE2, 0x82], 8, 'a'],
                ['overlong form', [0x61, 0xC0, 0xAF], 8, 'a'],
                ['encoded surrogate', [0x61, 0xED, 0xA0, 0x80], 8, 'a'],
                ['beyond U+10FFFF', [0x61, 0xF4, 0x90, 0x80, 0x80], 8, 'a'],
                ['capacity reached', ascii('abcdefghijklmnopqrst'), 17, 'abcdefghijklmnopq'],
                ['a pair that does not fit', [0x61, 0xF0, 0x9F, 0x98, 0x80], 2, 'a'],
            ];
            for (const [name, bytes, capacity, expected] of cases) {
                const units = module.allocate_text(capacity + 8);
                const input = module.allocate_text(bytes.length);
                new Uint16Array(memory.buffer, units, capacity + 9).fill(0x2A);
                new Uint8Array(memory.buffer, input, bytes.length).set(bytes);
                const written = module.units_from_utf8(units, capacity, input, bytes.length);
                const view = new Uint16Array(memory.buffer, units, capacity + 9);
                assert.equal(String.fromCharCode(...view.subarray(0, written)), expected, name);
                assert.equal(view[written], 0, name);
                assert.ok(view.subarray(written + 1).every((u) => u === 0x2A), name);
                module.release_text(input);
                module.release_text(units);
            }
        });

        it('gives copies: a later call does not change an earlier answer', () => {
            const first = parsers.parseVb('Sub A()\nSub B()\n');
            parsers.parseVb('Function C()\n');
            assert.deepEqual(first, [1, 2]);
        });

        it('refuses arguments that are not strings, or hold a NUL', () => {
            assert.throws(() => parsers.parseVb(null), TypeError);
            assert.throws(() => parsers.parseC(undefined), TypeError);
            assert.throws(() => parsers.replace('a', 1, 'b'), TypeError);
            assert.throws(() => parsers.parseC('f() {\0}'), RangeError);
            assert.throws(() => parsers.replace('a', 'a', 'b\0'), RangeError);
            assert.deepEqual(parsers.parseVb('Sub A()\n'), [1]); // usable after a refusal
        });

        // The module's allocator reuses what every call gave back: the same
        // calls over and over do not grow its memory.
        it('gives back every block it obtains', () => {
            const text = 'Sub a()\n x = a + \uD800a\nEnd Sub\n'.repeat(2000);
            const exercise = () => {
                parsers.parseVb(text);
                parsers.parseC(text);
                parsers.replace(text, 'a', 'bb');
                parsers.replace(text, 'zzz', '');
                assert.throws(() => parsers.replace(text, 'a', 'b\0'), RangeError);
            };
            for (let i = 0; i < 5; ++i) exercise();
            const before = memory.buffer.byteLength;
            for (let i = 0; i < 200; ++i) exercise();
            assert.equal(memory.buffer.byteLength, before);
        });
    });
}

// The module's functions return addresses as signed 32-bit numbers: from
// 2 GiB of memory up they arrive negative, and a package that computed with
// them as they come could place no text there, and so no text at all once
// its allocator worked above 2 GiB. Memory is grown to just below 2 GiB
// first, so that the texts' blocks straddle the boundary and lie above it.
for (const simd of variants) {
    describe(`memory above 2 GiB (${simd ? 'SIMD' : 'portable'} module)`, () => {
        it('scans and replaces as with little memory, and goes on', async (t) => {
            const { parsers, memory } = await instance(simd);
            const { parsers: below } = await instance(simd);
            const pageBytes = 65536;
            // The allocator claims the memory there is at its first call, and
            // asks for more at the end of the memory, so it is called first.
            assert.deepEqual(parsers.parseVb('Sub A()\n'), [1]);
            try {
                memory.grow(Math.ceil((2 ** 31 - 2 ** 20 - memory.buffer.byteLength) / pageBytes));
            } catch (error) {
                t.skip(`this engine cannot give a module 2 GiB of memory (${error.message})`);
                return;
            }
            const text = 'Sub a()\n x = a + a_b ' + '\u00E9'.repeat(3) + '\nEnd Sub\n';
            for (const repeats of [100000, 10, 300000, 1]) {
                const long = text.repeat(repeats);
                assert.deepEqual(parsers.parseVb(long), below.parseVb(long), `parseVb, ${repeats} repeats`);
                assert.deepEqual(parsers.parseC(long), below.parseC(long), `parseC, ${repeats} repeats`);
                assert.equal(parsers.replace(long, 'a', 'bb'), below.replace(long, 'a', 'bb'), `replace, ${repeats} repeats`);
            }
            assert.ok(memory.buffer.byteLength > 2 ** 31, `memory stayed at ${memory.buffer.byteLength} bytes`);
            assert.equal(parsers.replace('a b a', 'a', 'c'), 'c b c');
            assert.deepEqual(parsers.parseVb('Sub A()\n'), [1]);
        });
    });
}

describe('load', () => {
    it('gives the same object to every call for one module', async () => {
        assert.equal(await load(), await load());
        assert.equal((await load()).simd, engineHasSimd());
    });
});

// npm pack runs the prepack check: without the modules it says which command
// builds them, and exits 1, instead of failing on a missing file.
describe('npm pack', () => {
    const check = fileURLToPath(new URL('../scripts/check-modules.js', import.meta.url));
    it('names the command that builds missing modules', async () => {
        const empty = await mkdtemp(join(tmpdir(), 'corvale-no-modules-'));
        try {
            const run = spawnSync(process.execPath, [check, empty], { encoding: 'utf8' });
            assert.equal(run.status, 1);
            assert.match(run.stderr, /missing from .*\nBuild the modules first, from the project root: cmake --workflow --preset wasm\n$/);
            assert.doesNotMatch(run.stderr, /ENOENT|\n\s+at /);
        } finally {
            await rm(empty, { recursive: true });
        }
    });
    it('passes where the build put the modules', () => {
        const run = spawnSync(process.execPath, [check], { encoding: 'utf8' });
        assert.equal(run.status, 0, run.stderr);
    });
});
