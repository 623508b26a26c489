// SPDX-License-Identifier: MIT
#pragma once

// The behaviour cases: what the scanners and replace answer for small named
// texts. They are written once, here; the C++ tests run them through the
// exports, tests/write_behaviour_cases.cpp writes them for the JavaScript
// package's tests (bindings/js/test/behaviour_cases.json, compared with this
// table in the default test run), the program's tests take the bundled
// examples' lines from `example_files`, and tests/readme_examples_test.cpp
// holds the README's examples to these tables. A change of behaviour is an
// edit here that all of those follow or fail on.

#include <cstdint>
#include <string_view>
#include <vector>

// A text and the lines a scanner reports for it.
struct scan_case {
    // Rows are brace-initialised by position, so the field order here is the order every table
    // writes. The name is the first value, a narrow literal, while the text after it is UTF-16, so
    // swapping the two does not compile. A name is not unique across tables: "empty text" and "CR
    // LF line ends" stand in both the procedure table and the body table, so a failure message
    // needs the table as well as the name to point at one row.
    const char* name;
    std::u16string_view text;
    std::vector<int32_t> lines;
};

namespace behaviour {

// Unlike a scanner row, this one holds nothing but pointers and views, so its table can be a plain
// array that needs no allocation. The answer is written out by hand, so a row catches a wrong
// result and not just one that changes between two calls. The last four fields share one type:
// exchanging find and with, or leaving out a value in the middle, still compiles and quietly tests
// something else, so check the order when adding a row.
struct replace_case {
    // Says which rule the row holds down, mostly what counts as a word neighbour. Rows such as
    // "micro sign 0xB5 is not" and "superscript one 0xB9 is" follow the ranges in
    // latin1_alnum_ranges, so a change to those ranges has to be matched by the rows named after
    // the units it moves.
    const char* name;
    std::u16string_view text;
    // Matched unit by unit, with case significant, so "foo" leaves "Foo" and "FOO" alone. It need
    // not be a word itself: for "+" in "a+b a + b" the first plus has "a" and "b" beside it and
    // stays, while the second has spaces beside it and becomes "-".
    std::u16string_view find;
    // Inserted as it is and not searched again: replacing "a" by "a a" in "a.a" gives "a a.a a"
    // and stops there. It may be empty, which removes the word but not the blanks around it, so "a
    // b a ab" becomes " b  ab" with two spaces in the middle. It may also be longer than find, and
    // then the output outgrows the text: "x = y + x" has 9 units, and two replacements by "value"
    // add 4 each, giving 17.
    std::u16string_view with;
    // The complete output, including everything copied through unchanged, so a row in which
    // nothing is whole repeats its text here. An empty value stands for an empty string that
    // replace did return, as for the empty text or for "a" replaced by nothing, and not for a null
    // result.
    std::u16string_view expected;
};

// A bundled example (examples/) and the lines the scanner its extension
// picks reports in it.
struct example_file {
    // A bare file name, taken relative to the examples directory. The extension is part of the
    // test, since it chooses the scanner: renaming an example to another extension can change its
    // lines even if its contents stay the same.
    const char* file;
    std::vector<int32_t> lines;
};

// parse_vb: procedure lines.
inline const std::vector<scan_case> visual_basic_procedures = {
    {"a sub, then a function", u"Sub Main()\nEnd Sub\nFunction F()\nEnd Function\n", {1, 3}},
    {"empty text", u"", {}},
    {"one sub", u"Sub Main()\n  x = 1\nEnd Sub\n", {1}},
    {"function and sub", u"Public Function F() As Integer\nEnd Function\nPrivate Sub S()\nEnd Sub\n",
     {1,3}},
    {"property get and set",
     u"Property P As Integer\n  Get\n  End Get\n  Set(v)\n  End Set\nEnd Property\n", {2, 4}},
    {"End If swallows Exit Sub",
     u"Sub A()\n  If x Then\n  End If\n  Exit Sub\nEnd Sub\nSub B()\nEnd Sub\n", {1, 6}},
    {"Exit Sub reported without End If", u"Sub A()\n  Exit Sub\nEnd Sub\n", {1, 2}},
    {"comments and strings",
     u"' Sub in a comment\nREM Sub in a rem comment\ns = \"Sub \"\"quoted\"\" Sub\"\nSub Real()\n",
     {4}},
    {"words containing sub", u"Sub_x = 1\nmy_sub()\nsub2 = 3\nSUB Z()\n", {4}},
    {"rem after code, then operator", u"x = 1 rem comment Sub no\nOperator +(a, b)\nEnd Operator\n",
     {2}},
    {"remark is not rem", u"remark = Sub\n", {1}},
    {"rem at the end of the text", u"x rem", {}},
    {"sub at the first unit", u"sub", {1}},
    {"end at the first unit", u"End\nSub B()\n", {}},
    {"after-closer crosses many lines", u"End Property\n\n\nx = 1\nFunction F()\nSub G()\n", {6}},
    {"two procedures on one line", u"Sub A(): End Sub: Sub B()\n", {1, 1}},
    {"full stop is a boundary", u"x = a.Sub(1)\n", {1}},
    {"declare lines", u"Declare Sub Beep Lib \"k\" ()\nDeclare Function F Lib \"k\" () As Long\n",
     {1, 2}},
    {"Latin-1 letters are word units", u"\u00C9Sub\nSub\u00E9\nSub\n", {3}},
    {"micro sign is a boundary", u"\u00B5Sub\n", {1}},
    {"non-Latin letter is a word unit", u"\u0416Sub\nSub\u4E00\n", {}},
    {"unterminated string runs to the end", u"s = \"a\nSub X()\n", {}},
    {"string does not end at a line end", u"s = \"a\nSub\" : Sub Y()\n", {2}},
    {"doubled quote at the end of a string", u"s = \"\"\"\"\nSub Z()\n", {2}},
    {"comment ends at LF only", u"' a\rSub X()\nSub Y()\n", {2}},
    {"CR is not a line end", u"Sub A()\rEnd Sub\rSub B()\r", {1, 1}},
    {"CR LF line ends", u"Sub A()\r\nEnd Sub\r\nSub B()\r\n", {1, 3}},
    {"keyword in mixed case", u"fUnCtIoN f()\nEnD fUnCtIoN\nGeT\n", {1, 3}},
    {"get and set as whole words only", u"getter = setter\nx.Get\n", {2}},
    {"apostrophe inside a string", u"s = \"it's\"\nSub A()\n", {2}},
};

// parse_c: bodies that follow a parameter list.
inline const std::vector<scan_case> c_family_bodies = {
    {"main, its brace on the next line", u"int main(void)\n{\n}\n", {1}},
    {"empty text", u"", {}},
    {"no brace at all", u"int f(void);\n", {}},
    {"definitions with an if block inside",
     u"int main(void)\n{\n  if (x) {\n  }\n}\nvoid f() {\n}\n", {1, 6}},
    {"brace on a later line, after blanks", u"void f()\r\n\r\n\t \r\n{\r\n}\r\n", {1}},
    {"CR LF line ends", u"#include <a.h>\r\nvoid v()\r\n{\r\n}\r\n", {2}},
    {"two bodies on one line", u"void a() {} void b() {}\n", {1, 1}},
    {"qualifier between ) and {",
     u"void u() const {\n}\nvoid o() override {\n}\nvoid n() noexcept {\n}\nvoid w() /* c */ {\n}\n",
     {7}},
    {"expression-bodied lambda", u"Action a = x => {\n};\n", {}},
    {"K&R parameter declarations", u"int f(a)\nint a;\n{\n}\n", {}},
    {"type and initialiser braces", u"struct S { int a; };\nint v[] = { 1, 2 };\nenum E { A, B };\n", {}},
    {"top-level if", u"if (x) {\n}\n", {1}},
    {"cast then brace initialiser at top level", u"auto p = (Point) { 1, 2 };\n", {1}},
    {"lambda in a call, lambda assigned at top level",
     u"f(a, []() { return 1; });\nauto l = []() {\n};\n", {2}},
    {"unclosed parenthesis hides later bodies", u"f(\nvoid g() {\n}\n", {}},
    {"surplus closing parentheses leave the depth at 0", u"))\nvoid f() {\n}\n", {2}},
    {"surplus closing braces leave the depth at 0", u"}}}\nvoid z() {\n  if (x) {\n  }\n}\nvoid w() {\n}\n",
     {2, 6}},
    {"no ( seen: line 0", u") {\n}\n", {0}},
};

// parse_c: comments, literals and directives; their braces and parentheses
// do not count, nor do they come between a `)` and its `{`.
inline const std::vector<scan_case> c_family_skipped_text = {
    {"line comment", u"// void g() {\nvoid k() {\n}\n", {2}},
    {"line comment ends at LF, not CR", u"// a\rvoid g() {\n}\nvoid k() {\n}\n", {3}},
    {"backslash does not continue a line comment", u"// note \\\nvoid k() {\n}\n", {2}},
    {"block comment over lines", u"/* void g() {\n } */ void k() {\n}\n", {2}},
    {"comment start is not its end", u"/*/ void g() {\n}\n/*/ void k() {\n}\n", {3}},
    {"unterminated block comment runs to the end", u"/* void g() {\nvoid k() {\n}\n", {}},
    {"comment between ) and {", u"void f()\n// why\n{\n}\n", {1}},

    {"directive", u"#include <x.h>\nvoid k() {\n}\n", {2}},
    {"directive anywhere in code", u"int a; # void g() {\nvoid k() {\n}\n", {2}},
    {"directive continued by backslash LF",
     u"#define X() { \\\n  }\nvoid m(int a,\n       int b)\n{\n}\n", {3}},
    {"directive continued by backslash CR LF", u"#define M \\\r\n  1\nvoid y() {\n}\n", {3}},
    {"continuation lines are counted",
     u"#define LOOP(a) \\\n  do { \\\n    f(a); \\\n  } while (0)\nvoid k() {\n}\n", {5}},
    {"backslash not before a line end", u"#define A '\\' x\nvoid k() {\n}\n", {2}},
    {"comment and quotes inside a directive are directive text",
     u"#define Q \" ' /* c\nvoid k() {\n}\n", {2}},
    {"code between directives counts",
     u"void f() {\n#if 0\n}\n#endif\n}\nvoid g() {\n}\n", {1, 6}},
    {"directive between ) and {", u"void f()\n#ifdef X\n{\n}\n", {1}},

    {"brace in a string", u"void f() { g(\"}\"); }\nvoid h() {\n}\n", {1, 2}},
    {"escaped quotation mark stays in the string", u"s = \"a\\\"){\";\nvoid k() {\n}\n", {2}},
    {"escaped backslash before the closing quotation mark", u"s = \"a\\\\\"; f() {\n}\n", {1}},
    {"string over lines", u"s = \"a\nb{\";\nvoid k() {\n}\n", {3}},
    {"unterminated string runs to the end", u"s = \"a;\nvoid k() {\n}\n", {}},
    {"string between ) and {", u"void f() \"s\" {\n}\n", {1}},

    {"brace in a character literal", u"c = '{';\nvoid k() {\n}\n", {2}},
    {"escaped apostrophe", u"c = '\\'';\nvoid k() {\n}\n", {2}},
    {"escaped backslash before the closing apostrophe", u"c = '\\\\'; f() {\n}\n", {1}},
    {"character literal over lines", u"c = '\n{';\nvoid k() {\n}\n", {3}},

    {"verbatim string with a doubled quotation mark", u"string s = @\"a\"\"b\";\nvoid r() {\n}\n",
     {2}},
    {"backslash does not escape in a verbatim string", u"p = @\"c:\\\"; f() {\n}\n", {1}},
    {"doubled quotation mark then backslash", u"s = @\"a\"\"\\\"; f() {\n}\n", {1}},
    {"verbatim string over lines", u"s = @\"a\n{\n\"; void k() {\n}\n", {3}},

    {"raw string with a quotation mark inside", u"auto s = R\"(x\"y)\";\nvoid t() {\n}\n", {2}},
    {"raw string in lower case", u"s = r\"(x\"y)\"; f() {\n}\n", {1}},
    {"prefixed raw string", u"s = u8R\"(a\"b)\"; f() {\n}\n", {1}},
    {"raw string over lines, backslash kept", u"s = R\"(a\\\n{\")\"; f() {\n}\n", {2}},
    {"raw string with a delimiter is an ordinary string",
     u"auto s = R\"d(\")d\";\nvoid t() {\n}\n", {}},
};

// parse_c: the quote rule; an apostrophe right after a letter or digit
// opens no character literal.
inline const std::vector<scan_case> c_family_quote_rule = {
    {"digit separators", u"int n = 1'000'000;\nvoid q() {\n}\n", {2}},
    {"hexadecimal digit separators", u"int n = 0xFF'FF;\nvoid q() {\n}\n", {2}},
    {"prefixed literal swallows the rest of the text", u"wchar_t c = L'{';\nvoid f() {\n}\n", {}},
    {"after an underscore a literal opens", u"x_'{'; void f() {\n}\n", {1}},
    {"at the first unit a literal opens", u"'{'\nvoid f() {\n}\n", {2}},
    {"closing apostrophe after a letter", u"c = 'a'; void f() {\n}\n", {1}},
    {"after the micro sign a literal opens", u"\u00B5'{'; void f() {\n}\n", {1}},
    {"after superscript one none opens", u"\u00B9'{'; void f() {\n}\n", {}},
    {"after a Cyrillic letter none opens", u"\u0416'{'; void f() {\n}\n", {}},
    {"apostrophe in a string", u"s = \"it's\"; void f() {\n}\n", {1}},
};

// parse_c: armed only while no reported body is open.
inline const std::vector<scan_case> c_family_arming = {
    {"methods and a property in a class",
     u"class A {\n  void M()\n  {\n  }\n  int P { get { return 1; } }\n};\n", {2}},
    {"class in a namespace",
     u"namespace N {\nclass C {\n  void f() {\n    if (x) { g(); }\n  }\n  void h()\n  {\n  }\n};\n}\n"
     u"int main() {\n}\n",
     {3, 6, 11}},
    {"disarmed by the body's own closing brace", u"namespace N {\nvoid f() {\n}\nvoid g() {\n}\n}\n",
     {2, 4}},
    {"C# members",
     u"class C {\n  int P { get { return 1; } }\n  int Q => 2;\n  void M() => N();\n  void R() {\n  }\n}\n",
     {5}},
    {"brace right after a body", u"void f() { g() }\n{\n}\n", {1}},
    {"surplus closing brace inside a body", u"void f() {\n}}\nvoid g() {\n}\n", {1, 3}},
    {"nested blocks and lambdas inside a body",
     u"void f() {\n  for (;;) {\n    auto l = [](int) { return 0; };\n  }\n  if (a) {\n  }\n}\n", {1}},
};

// parse_c: the line of the last open parenthesis.
inline const std::vector<scan_case> c_family_last_parenthesis = {
    {"parameters over lines", u"void m(int a,\n       int b)\n{\n}\n", {1}},
    {"function-pointer parameter",
     u"static int run(int argc,\n               void (*done)(int),\n               char **argv)\n{\n}\n",
     {2}},
    {"initialiser list on the signature's line", u"A::A() : x(1),\n  y(2) {\n}\n", {2}},
    {"initialiser list over lines", u"W::W(int a, int b)\n    : first(a),\n      second(b)\n{\n}\n",
     {3}},
    {"brace initialiser ends the list", u"A::A()\n  : v{1}\n{\n}\n", {}},
    {"attribute line before a C# method", u"[Test(\"a\")]\npublic void M()\n{\n}\n", {2}},
    {"condition over lines", u"if (a &&\n    (b))\n{\n}\n", {2}},
};

// Every parse_c table, in the order above.
inline const std::vector<const std::vector<scan_case>*> c_family_tables = {
    &c_family_bodies, &c_family_skipped_text, &c_family_quote_rule, &c_family_arming, &c_family_last_parenthesis,
};

// replace: whole words only.
inline const replace_case whole_word_replacements[] = {
    {"identifier among longer ones", u"int a = a1 + a;", u"a", u"b", u"int b = a1 + b;"},
    {"underscore joins words", u"foo_a a_foo a", u"a", u"zz", u"foo_a a_foo zz"},
    {"underscore on either side", u"_a a_ _a_ a", u"a", u"b", u"_a a_ _a_ b"},
    {"digit neighbours", u"1a a1 a", u"a", u"b", u"1a a1 b"},
    {"whole text", u"name", u"name", u"id", u"id"},
    {"at start and end", u"a+a", u"a", u"b", u"b+b"},
    {"punctuation and line ends", u"(a)\r\n[a]\t{a};a.a", u"a", u"x", u"(x)\r\n[x]\t{x};x.x"},
    {"empty text", u"", u"a", u"b", u""},
    {"no occurrence", u"nothing here", u"zebra", u"b", u"nothing here"},
    {"find longer than the text", u"ab", u"abc", u"x", u"ab"},
    {"find cut off by the end", u"x abc ab", u"abc", u"y", u"x y ab"},
    {"only occurrence becomes empty", u"a", u"a", u"", u""},
    {"empty with removes words", u"a b a ab", u"a", u"", u" b  ab"},
    {"case-sensitive", u"x Foo FOO foo", u"foo", u"bar", u"x Foo FOO bar"},
    {"case-sensitive outside ASCII", u"\u00C9t\u00E9 \u00E9t\u00E9", u"\u00E9t\u00E9", u"s",
     u"\u00C9t\u00E9 s"},
    {"non-overlapping, none whole", u"aaaa", u"aa", u"x", u"aaaa"},
    {"non-overlapping, search resumes after", u"aaa aa", u"aa", u"x", u"aaa x"},
    {"adjacent occurrences see each other", u"aa", u"a", u"b", u"aa"},
    {"adjacent across a separator", u"a,a a;a", u"a", u"b", u"b,b b;b"},
    {"adjacent repeated token", u"abab ab", u"ab", u"x", u"abab x"},
    // The left neighbour is the input's ".a"'s "a", a word unit, even though
    // the output has "+" there.
    {"left neighbour from the input", u".a.a", u".a", u"+", u"+.a"},
    // The boundaries are about the neighbours only, whatever find holds.
    {"find of punctuation", u"a+b a + b", u"+", u"-", u"a+b a - b"},
    {"with contains find", u"a a", u"a", u"aa", u"aa aa"},
    {"with contains find as a word", u"a.a", u"a", u"a a", u"a a.a a"},
    {"with equals find", u"a ab a", u"a", u"a", u"a ab a"},
    {"e acute 0xE9 is a word unit", u"\u00E9a a", u"a", u"b", u"\u00E9a b"},
    {"feminine ordinal 0xAA is not", u"\u00AAa a", u"a", u"b", u"\u00AAb b"},
    {"micro sign 0xB5 is not", u"\u00B5a", u"a", u"b", u"\u00B5b"},
    {"masculine ordinal 0xBA is not", u"a\u00BA", u"a", u"b", u"b\u00BA"},
    {"superscript one 0xB9 is", u"a\u00B9 \u00B9a", u"a", u"b", u"a\u00B9 \u00B9a"},
    {"superscript two 0xB2 is", u"a\u00B2", u"a", u"b", u"a\u00B2"},
    {"multiplication 0xD7 is not", u"a\u00D7a", u"a", u"b", u"b\u00D7b"},
    {"division 0xF7 is not", u"a\u00F7a", u"a", u"b", u"b\u00F7b"},
    {"A grave 0xC0 and y diaeresis 0xFF are", u"\u00C0a a\u00FF", u"a", u"b",
     u"\u00C0a a\u00FF"},
    {"Cyrillic letter is", u"\u0436a a\u0436", u"a", u"b", u"\u0436a a\u0436"},
    {"em dash is not", u"a\u2014a", u"a", u"b", u"b\u2014b"},
    {"surrogates are not", u"\U0001F600a\U0001F600", u"a", u"b", u"\U0001F600b\U0001F600"},
    {"non-ASCII find", u"Gr\u00F6\u00DFe gr\u00F6\u00DFe", u"gr\u00F6\u00DFe", u"size",
     u"Gr\u00F6\u00DFe size"},
    {"longer with shifts the rest", u"x = y + x", u"x", u"value", u"value = y + value"},
};

// The bundled examples (the program's tests, and the README's output of
// `corvale lines`).
inline const example_file example_files[] = {
    {"Inventory.bas", {9, 10, 13, 22, 25, 33, 35}},
    {"StockItem.cls", {32}},
    {"RingBuffer.cpp", {19, 23, 30, 56, 66}},
    {"OrderService.cs", {20, 25, 34, 41}},
};

}  // namespace behaviour
