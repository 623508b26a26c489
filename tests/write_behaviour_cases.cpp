// SPDX-License-Identifier: MIT
// Writes the behaviour cases (behaviour_cases.hpp) as JSON, the form the
// JavaScript package's tests read them in:
//
//   corvale_behaviour_cases > bindings/js/test/behaviour_cases.json
//
// The default test run writes them again and compares (check_generated.cmake),
// so that the checked-in file never drifts from the table.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "behaviour_cases.hpp"

namespace {

// A JSON string, ASCII only: every other unit as \uXXXX, so that the file
// holds exactly the table's units (lone surrogates too).
std::string json(std::u16string_view text)
{
    std::string out = "\"";
    for (const char16_t u : text) {
        if (u == u'"' || u == u'\\') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == u'\n') {
            out += "\\n";
        } else if (u == u'\r') {
            out += "\\r";
        } else if (u == u'\t') {
            out += "\\t";
        } else if (u >= 0x20 && u < 0x7F) {
            out += static_cast<char>(u);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(u));
            out += escaped;
        }
    }
    return out + "\"";
}

std::string json(const char* name)
{
    const std::string_view ascii(name);
    return json(std::u16string(ascii.begin(), ascii.end()));
}

std::string json(const std::vector<int32_t>& lines)
{
    std::string out = "[";
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? ", " : "") + std::to_string(lines[i]);
    return out + "]";
}

void write_scans(const char* key, const std::vector<const std::vector<scan_case>*>& tables, bool last)
{
    std::printf("  \"%s\": [\n", key);
    std::vector<const scan_case*> cases;
    for (const auto* table : tables)
        for (const scan_case& c : *table) cases.push_back(&c);
    for (std::size_t i = 0; i < cases.size(); ++i)
        std::printf("    [%s, %s, %s]%s\n", json(cases[i]->name).c_str(), json(cases[i]->text).c_str(),
                    json(cases[i]->lines).c_str(), i + 1 < cases.size() ? "," : "");
    std::printf("  ]%s\n", last ? "" : ",");
}

}  // namespace

int main()
{
    std::printf("{\n");
    write_scans("parse_vb", {&behaviour::visual_basic_procedures}, false);
    write_scans("parse_c", behaviour::c_family_tables, false);
    std::printf("  \"replace\": [\n");
    const std::size_t count = std::size(behaviour::whole_word_replacements);
    for (std::size_t i = 0; i < count; ++i) {
        const behaviour::replace_case& c = behaviour::whole_word_replacements[i];
        std::printf("    [%s, %s, %s, %s, %s]%s\n", json(c.name).c_str(), json(c.text).c_str(), json(c.find).c_str(),
                    json(c.with).c_str(), json(c.expected).c_str(), i + 1 < count ? "," : "");
    }
    std::printf("  ]\n}\n");
    return 0;
}
