// SPDX-License-Identifier: MIT
#include "bench_texts.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <random>
#include <string_view>

#include "text_file.hpp"

namespace {

// Fragments in the shape of real code: procedures and functions with
// comments, strings, directives and blank lines. `$` stands for an
// identifier, `#` for a number, both picked at random.
constexpr std::array vb_fragments = {
    u"Public Sub $(ByVal $ As Long, ByRef $ As String)\r\n"
    u"    ' Walks the list and updates the totals.\r\n"
    u"    Dim $ As Long, $ As String\r\n"
    u"    For $ = 1 To #\r\n"
    u"        $ = $ & \"item \" & CStr($)\r\n"
    u"        If $ > # Then Exit For\r\n"
    u"    Next\r\n"
    u"End Sub\r\n\r\n",
    u"Private Function $(ByVal $ As Variant) As Boolean\r\n"
    u"    On Error GoTo Failed\r\n"
    u"    $ = IsNumeric($) And Len($) > # ' a number that fits\r\n"
    u"    Exit Function\r\n"
    u"Failed:\r\n"
    u"    Debug.Print \"$: \"\"\" & Err.Description & \"\"\"\"\r\n"
    u"End Function\r\n\r\n",
    u"Public Property Get $() As Long\r\n"
    u"    $ = m$\r\n"
    u"End Property\r\n\r\n"
    u"Public Property Let $(ByVal $ As Long)\r\n"
    u"    m$ = $\r\n"
    u"End Property\r\n\r\n",
    u"'-----------------------------------------------------------------\r\n"
    u"' $ keeps the state of the form between calls; see $ for details.\r\n"
    u"'-----------------------------------------------------------------\r\n",
    u"    Select Case $\r\n"
    u"        Case #: $ = \"first\"\r\n"
    u"        Case Else: $ = $($, #)\r\n"
    u"    End Select\r\n",
    u"Private Declare Function $ Lib \"user32\" Alias \"$A\" (ByVal hWnd As Long, ByVal $ As Long) As Long\r\n",
    u"    Set $ = New Collection\r\n"
    u"    With $\r\n"
    u"        .Add $, \"$\"\r\n"
    u"        .Remove #\r\n"
    u"    End With\r\n",
    u"    Rem the old way of writing comments\r\n"
    u"    $ = $ + # * $ \\ #\r\n",
};

// Like `vb_fragments`, this holds plain pointers, so a fragment runs to its first zero unit. The
// `'\\0'` in the switch fragment reaches the text as a backslash and a digit; unescaped, it would
// end that fragment early.
constexpr std::array c_fragments = {
    u"/*\n * $: walks the table and returns the number of entries it changed.\n * Returns -1 on failure.\n */\n"
    u"static int $(struct $ *$, const char *$, size_t $)\n"
    u"{\n"
    u"    int $ = 0;\n"
    u"    for (size_t i = 0; i < $; ++i) {\n"
    u"        if ($[i] == '\\n' || $[i] == '\"') /* quotes and line ends */\n"
    u"            $++;\n"
    u"        $->$ += $($, i, #);\n"
    u"    }\n"
    u"    return $;\n"
    u"}\n\n",
    u"#include <$.h>\n#include \"$.h\"\n\n#define $(x) ((x) * # + \\\n    $)\n\n",
    u"#if defined($) && !defined($)\n#  define $ #\n#endif\n\n",
    u"namespace $ {\n\n"
    u"class $ : public $ {\n"
    u"public:\n"
    u"    explicit $(int $) : $($), $(#) {}\n"
    u"    int $() const override { return $ * #; }\n\n"
    u"private:\n"
    u"    int $;  // cached\n"
    u"    std::string $ = \"$\";\n"
    u"};\n\n"
    u"}  // namespace $\n\n",
    u"public static async Task<$> $Async($ $, CancellationToken token = default)\n"
    u"{\n"
    u"    var $ = await $.GetAsync($, token).ConfigureAwait(false);\n"
    u"    if ($ == null) throw new ArgumentNullException(nameof($), @\"path \"\"$\"\" not found\");\n"
    u"    return new $($) { $ = #, $ = '$' };\n"
    u"}\n\n",
    u"    // $ must stay below # here, or $ overflows.\n"
    u"    switch ($) {\n"
    u"    case #: $ = $($, '\\0'); break;\n"
    u"    default: $ = 0;\n"
    u"    }\n",
    u"    auto $ = [&](const $& $) { return $.$ < # && $($); };\n"
    u"    std::sort($.begin(), $.end(), $);\n",
    u"    const char *$ = R\"($ \"quoted\" $)\";\n    unsigned long long $ = 1'000'000ULL;\n",
};

// Adding, removing or reordering a name changes the generated texts, so speeds measured before and
// after are no longer for the same input. A few names, such as `Position` and `function_table`,
// have the eight units that `choose_replace_words` asks of a rare word.
constexpr std::array identifiers = {
    u"count", u"index", u"buffer", u"Value", u"total", u"Name", u"item", u"result", u"handle", u"Length",
    u"node", u"parent", u"entry", u"Text", u"offset", u"flags", u"Owner", u"context", u"list", u"Size",
    u"Position", u"state", u"Subtotal", u"setting", u"Getter", u"endPoint", u"options", u"Reader",
    u"Formatter", u"registry", u"Operand", u"function_table",
};

}  // namespace

// Appends randomly picked fragments, with their placeholders filled in, until the next one would
// not fit. The seeds are fixed, so a run repeats the last one; the standard leaves the algorithm
// of the distributions open, so another standard library may produce a different text.
std::u16string generated_source(language_family family, std::size_t bytes)
{
    const std::size_t units = bytes / sizeof(char16_t);
    std::mt19937 random(family == language_family::visual_basic ? 1 : 2);
    // Both bounds are inclusive, hence the `- 1`: with 32 names the index runs from 0 to 31.
    std::uniform_int_distribution<std::size_t> identifier(0, identifiers.size() - 1);
    std::uniform_int_distribution<int> number(0, 99999);
    std::u16string text;
    // The text never grows past `units`, so this one allocation lasts for the whole loop.
    text.reserve(units + 4096);
    std::u16string piece;
    while (true) {
        piece.clear();
        const std::u16string_view fragment =
            family == language_family::visual_basic
                ? std::u16string_view(vb_fragments[random() % vb_fragments.size()])
                : std::u16string_view(c_fragments[random() % c_fragments.size()]);
        // Each placeholder draws anew, so two `$` in one fragment usually become different names.
        // Units around a placeholder stay attached to it: `m$` with `count` drawn gives `mcount`.
        for (const char16_t u : fragment) {
            if (u == u'$')
                piece += identifiers[identifier(random)];
            else if (u == u'#')
                for (const char c : std::to_string(number(random))) piece += static_cast<char16_t>(c);
            else
                piece += u;
        }
        // The piece that would overshoot is dropped whole and ends the text, which therefore never
        // stops in the middle of a fragment. A size smaller than the first piece gives an empty
        // text.
        if (text.size() + piece.size() > units) break;
        text += piece;
    }
    return text;
}

// Builds one text per language folder, in the order of the table below. A missing folder gives no
// entry, while a folder with nothing readable in it still gives one with an empty text, so callers
// have to check the size as well as the name.
std::vector<bench_text> corpus_texts(const std::string& corpus)
{
    // The folder name also becomes `bench_text::name`, which the benchmark programs compare with
    // the text name given on their command line.
    const std::pair<const char*, language_family> folders[] = {
        {"vb6", language_family::visual_basic},
        {"vbnet", language_family::visual_basic},
        {"c", language_family::c_family},
        {"cpp", language_family::c_family},
        {"csharp", language_family::c_family},
    };
    std::vector<bench_text> texts;
    for (const auto& [folder, family] : folders) {
        const std::filesystem::path path = std::filesystem::path(corpus) / folder;
        if (!std::filesystem::is_directory(path)) continue;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            if (entry.is_regular_file()) files.push_back(entry.path());
        // Directory iteration has no specified order; without the sort, the concatenated text
        // could differ between machines holding the same corpus.
        std::sort(files.begin(), files.end());
        bench_text text{folder, family, {}};
        for (const auto& file : files) {
            // A file that fails to decode is skipped without a message. The others are joined with
            // nothing between them, so a file without a final line end runs straight into the next
            // one.
            const decoded_text decoded = read_text_file(file.string());
            if (decoded.error.empty()) text.text += decoded.text;
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

// Counts every whole ASCII identifier, then picks both words in one pass over the sorted counts.
// If no word qualifies for a role, its string stays empty and its count 0.
replace_words choose_replace_words(const std::u16string& text)
{
    const auto is_start = [](char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_'; };
    const auto is_rest = [&](char16_t u) { return is_start(u) || (u >= u'0' && u <= u'9'); };
    std::unordered_map<std::u16string, std::size_t> counts;
    for (std::size_t i = 0; i < text.size();) {
        // A word starts only where the unit before it is not part of one. In `9abc` the digit
        // cannot start a word, and `a` is refused because it follows the digit, so nothing is
        // counted. The test of `i` keeps the look back inside the text.
        if (!is_start(text[i]) || (i > 0 && is_rest(text[i - 1]))) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && is_rest(text[end])) ++end;
        ++counts[text.substr(i, end - i)];
        i = end;
    }
    // Rare: about once per 256 KiB of text, and at least 8 units long.
    const std::size_t wanted = std::max<std::size_t>(1, text.size() * sizeof(char16_t) / (256 * 1024));
    replace_words words;
    // The largest possible value, so that the first word of at least eight units is taken however
    // far its count is from `wanted`.
    std::size_t best_distance = SIZE_MAX;
    std::vector<std::pair<std::u16string, std::size_t>> sorted(counts.begin(), counts.end());
    std::sort(sorted.begin(), sorted.end());  // ties go the same way on every run
    for (const auto& [word, count] : sorted) {
        if (word.size() >= 8) {
            // The counts are unsigned, so the smaller is subtracted from the larger to keep the
            // distance from wrapping. For a text of 1 MiB `wanted` is 4, and words found 3 and 5
            // times are both at distance 1; the strict comparison below then keeps the one that
            // sorts first.
            const std::size_t distance = count > wanted ? count - wanted : wanted - count;
            if (distance < best_distance) {
                best_distance = distance;
                words.rare = word;
                words.rare_count = count;
            }
        }
        // Strict here too: among equally frequent short words, the first in sorted order stays.
        if (word.size() <= 3 && count > words.common_count) {
            words.common = word;
            words.common_count = count;
        }
    }
    return words;
}
