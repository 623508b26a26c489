// SPDX-License-Identifier: MIT
// The README's examples held to the behaviour cases (behaviour_cases.hpp):
// every call shown with its answer in the bindings' examples is a case of
// the tables with that answer, and every line of the program's output shown
// is a line the table reports for that example file, with that file's text.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "behaviour_cases.hpp"

namespace {

std::vector<std::string> readme_lines()
{
    std::ifstream file(CORVALE_README_PATH);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// A string literal of the examples as units: \n is LF, the rest is ASCII.
std::u16string units_of(const std::string& literal)
{
    std::u16string units;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == '\\' && i + 1 < literal.size() && literal[i + 1] == 'n') {
            units += u'\n';
            ++i;
        } else {
            units += static_cast<char16_t>(literal[i]);
        }
    }
    return units;
}

std::vector<int32_t> numbers_of(const std::string& list)
{
    std::vector<int32_t> numbers;
    std::istringstream in(list);
    for (std::string n; std::getline(in, n, ',');)
        if (n.find_first_not_of(' ') != std::string::npos) numbers.push_back(std::stoi(n));
    return numbers;
}

bool in_table(const std::vector<scan_case>& table, const std::u16string& text, const std::vector<int32_t>& lines)
{
    for (const scan_case& c : table)
        if (c.text == text) return c.lines == lines;
    return false;
}

// parse_vb("...") # [1, 3], parseC('...'); // [1], ParseVb("...");  // {1, 3}
TEST(ReadmeExamples, ScansShownAreBehaviourCases)
{
    const std::regex call(R"re((parse_?vb|parse_?c)\((["'])(.*?)\2\);?\s*(?://|#)\s*[\[{]([0-9, ]*)[\]}])re",
                          std::regex::icase);
    int vb_examples = 0;
    int c_examples = 0;
    for (const std::string& line : readme_lines()) {
        std::smatch m;
        if (!std::regex_search(line, m, call)) continue;
        SCOPED_TRACE(line);
        const bool vb = m[1].str().back() == 'b' || m[1].str().back() == 'B';
        const std::u16string text = units_of(m[3]);
        const std::vector<int32_t> lines = numbers_of(m[4]);
        if (vb) {
            ++vb_examples;
            EXPECT_TRUE(in_table(behaviour::visual_basic_procedures, text, lines))
                << "not a case of visual_basic_procedures with that answer";
        } else {
            ++c_examples;
            bool found = false;
            for (const auto* table : behaviour::c_family_tables) found = found || in_table(*table, text, lines);
            EXPECT_TRUE(found) << "not a case of the parse_c tables with that answer";
        }
    }
    // The pattern still finds the examples (it would pass on none).
    EXPECT_GT(vb_examples, 0);
    EXPECT_GT(c_examples, 0);
}

// replace("int a = a1 + a;", "a", "b")  # 'int b = a1 + b;' (and the VBA form, after ')
TEST(ReadmeExamples, ReplacementsShownAreBehaviourCases)
{
    const std::regex call(
        R"re(replace\("([^"]*)", "([^"]*)", "([^"]*)"\);?\s*(?:(?://|#)\s*['"]([^'"]*)['"]|'\s*(.*\S)))re",
        std::regex::icase);
    int examples = 0;
    for (const std::string& line : readme_lines()) {
        std::smatch m;
        if (!std::regex_search(line, m, call)) continue;
        SCOPED_TRACE(line);
        ++examples;
        const std::u16string text = units_of(m[1]), find = units_of(m[2]), with = units_of(m[3]);
        const std::u16string expected = units_of(m[4].matched ? m[4].str() : m[5].str());
        bool found = false;
        for (const behaviour::replace_case& c : behaviour::whole_word_replacements)
            found = found || (c.text == text && c.find == find && c.with == with && c.expected == expected);
        EXPECT_TRUE(found) << "not a case of whole_word_replacements with that answer";
    }
    EXPECT_GT(examples, 0);
}

// examples/Inventory.bas:9: Public Sub Initialise()
TEST(ReadmeExamples, ProgramOutputShownIsTheExamplesLines)
{
    const std::regex output(R"(^examples/([^/:]+):([0-9]+): (.*)$)");
    int shown = 0;
    for (const std::string& line : readme_lines()) {
        std::smatch m;
        if (!std::regex_match(line, m, output)) continue;
        SCOPED_TRACE(line);
        ++shown;
        const behaviour::example_file* example = nullptr;
        for (const behaviour::example_file& e : behaviour::example_files)
            if (m[1] == e.file) example = &e;
        ASSERT_NE(example, nullptr) << "no such file in example_files";
        const int32_t number = std::stoi(m[2]);
        EXPECT_NE(std::find(example->lines.begin(), example->lines.end(), number), example->lines.end())
            << "a line example_files does not report";
        std::ifstream file(std::string(CORVALE_EXAMPLES_DIR "/") + example->file);
        std::string text;
        for (int32_t n = 0; n < number && std::getline(file, text);) ++n;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        EXPECT_EQ(text, m[3].str()) << "the file's line reads otherwise";
    }
    EXPECT_GT(shown, 0);
}

}  // namespace
