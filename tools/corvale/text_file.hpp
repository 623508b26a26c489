#pragma once

#include <string>
#include <string_view>

// Reading source files into the UTF-16 text the library takes, and writing
// its lines back out as UTF-8.

// How a file's bytes hold its text, so that it can be written back the same way.
enum class text_encoding { utf8, utf8_with_mark, utf16le, utf16be };

struct decoded_text {
    std::u16string text;
    std::string error;  // empty on success; otherwise what is wrong with the file
    text_encoding encoding = text_encoding::utf8;
};

// UTF-8 with or without a byte-order mark, or UTF-16LE/BE with one. The mark
// itself is not part of the text.
decoded_text decode_text(std::string_view bytes);

// UTF-8 as it stands, such as a command-line argument: a leading U+FEFF is
// kept as part of the text.
decoded_text decode_utf8(std::string_view bytes);

// The bytes of a text in an encoding, with its byte-order mark if it has one.
// Each unit is written as it is in UTF-16; in UTF-8 unpaired surrogates
// become U+FFFD.
std::string encode_text(std::u16string_view text, text_encoding encoding);

decoded_text read_text_file(const std::string& path);

// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::u16string_view text);
