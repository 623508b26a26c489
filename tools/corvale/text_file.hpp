// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "code_page.hpp"
#include "reusable_buffer.hpp"

// Reading source files into the UTF-16 text the library takes, and writing
// its lines back out as UTF-8.

// How a file's bytes hold its text, so that it can be written back the same
// way. `legacy` is the code page the file was read in.
enum class text_encoding { utf8, utf8_with_mark, utf16le, utf16be, legacy };

// UTF-16 units, followed by a NUL as the library takes them.
using unit_text = reusable_buffer<char16_t>;

struct decoded_text {
    unit_text text;
    std::string error;  // empty on success; otherwise what is wrong with the file
    text_encoding encoding = text_encoding::utf8;
    bool holds_nul = false;  // the error is a NUL in the text (a binary file, most likely)
};

// A byte-order mark decides (UTF-8, UTF-16LE or UTF-16BE; the mark itself is
// not part of the text); without one, text that is valid UTF-8 is UTF-8, and
// any other is read in `legacy` when one is given. With `ascii_in_legacy`,
// text without a mark that holds no byte from 0x80 up is read in `legacy`
// too (it could be either, and its neighbours in a project of code page
// files are in the code page). A zero byte in text without a UTF-16 mark
// makes it binary (`holds_nul`), whatever its other bytes.
decoded_text decode_text(std::string_view bytes, const code_page* legacy = nullptr, bool ascii_in_legacy = false);

// The same into `decoded`, whose memory is used again.
void decode_text_into(std::string_view bytes, const code_page* legacy, bool ascii_in_legacy, decoded_text& decoded);

// UTF-8 as it stands, such as a command-line argument: a leading U+FEFF is
// kept as part of the text.
decoded_text decode_utf8(std::string_view bytes);

// The bytes of a text in an encoding, with its byte-order mark if it has one.
// Each unit is written as it is in UTF-16; in UTF-8 unpaired surrogates
// become U+FFFD. Not for `legacy`, which goes through its code page.
std::string encode_text(std::u16string_view text, text_encoding encoding);

decoded_text read_text_file(const std::string& path, const code_page* legacy = nullptr);

// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::u16string_view text);
