#pragma once

#include <string>
#include <string_view>

// Reading source files into the UTF-16 text the library takes, and writing
// its lines back out as UTF-8.

struct decoded_text {
    std::u16string text;
    std::string error;  // empty on success; otherwise what is wrong with the file
};

// UTF-8 with or without a byte-order mark, or UTF-16LE/BE with one. The mark
// itself is not part of the text.
decoded_text decode_text(std::string_view bytes);

decoded_text read_text_file(const std::string& path);

// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::u16string_view text);
