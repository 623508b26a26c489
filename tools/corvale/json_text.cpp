// SPDX-License-Identifier: MIT
#include "json_text.hpp"

#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence starting at `i`, or 0 when there is none.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // ASCII needs no further check; a lead of 0x80 to 0xBF or from 0xF8 up fits none of the
    // patterns below and gives 0.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07, minimum = 0x10000;
    else return 0;
    // A sequence cut off by the end of the text is invalid, and the loop below may not read past
    // it.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9. The overlong C0 AF
        // gives 0x2F, below its minimum of 0x80.
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not valid UTF-8.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string json_string(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                // Six characters and the terminator fit in the eight bytes.
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else if (const std::size_t length = utf8_sequence_length(text, i); length > 0) {
                out.append(text, i, length);
                // Steps over the whole sequence, and `continue` skips the single-byte step below.
                i += length;
                continue;
            } else {
                // The scan then resumes at the very next byte, so a text ending in the cut-off
                // sequence E2 82 gets two replacement characters.
                out += "\xEF\xBF\xBD";  // U+FFFD for one byte that starts no valid sequence
            }
        }
        ++i;
    }
    out.push_back('"');
    return out;
}
