// SPDX-License-Identifier: MIT
// Writes a fuzz target's dictionary: the entries of the checked-in one (the
// units the scanner classifies that no row names), then every row's token in
// the spellings the differential test uses (tests/row_tokens.hpp), as UTF-16
// units low byte first (fuzz_input.hpp). So a new row's token reaches the
// fuzzer with no other change.
//
// Usage: make_dictionary parse_vb|parse_c CHECKED_IN.dict OUTPUT.dict

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "row_tokens.hpp"

namespace {

std::string entry_bytes(const std::u16string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string bytes;
    for (const char16_t unit : text) {
        for (const unsigned byte : {unsigned{unit} & 0xFFU, unsigned{unit} >> 8U}) {
            if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
                bytes += static_cast<char>(byte);
            } else {
                bytes += "\\x";
                bytes += digits[byte >> 4];
                bytes += digits[byte & 15U];
            }
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: make_dictionary parse_vb|parse_c CHECKED_IN.dict OUTPUT.dict\n";
        return 2;
    }
    const std::string family = argv[1];
    std::vector<std::u16string> tokens;
    if (family == "parse_vb")
        tokens = corvale::row_tokens::visual_basic_tokens();
    else if (family == "parse_c")
        tokens = corvale::row_tokens::c_family_tokens();
    else {
        std::cerr << "make_dictionary: no rows for " << family << '\n';
        return 2;
    }
    std::ifstream checked_in(argv[2]);
    std::ofstream out(argv[3]);
    if (!checked_in || !out) {
        std::cerr << "make_dictionary: cannot read " << argv[2] << " or write " << argv[3] << '\n';
        return 1;
    }
    out << checked_in.rdbuf();
    out << "# Generated from the rows by make_dictionary:\n";
    std::size_t n = 0;
    for (const std::u16string& token : tokens)
        for (const std::u16string& spelling : corvale::row_tokens::spellings(token))
            out << "row_" << n++ << "=\"" << entry_bytes(spelling) << "\"\n";
    return out ? 0 : 1;
}
