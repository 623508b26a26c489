// SPDX-License-Identifier: MIT
#include "text_file.hpp"

#include <cstring>
#include <optional>

#include "ascii_widen.hpp"
#include "file_access.hpp"

namespace {

decoded_text failure(std::string message) { return {{}, std::move(message)}; }

decoded_text decode_utf16(std::string_view bytes, bool big_endian)
{
    // Also keeps bytes[i + 1] below within range.
    if (bytes.size() % 2 != 0) return failure("UTF-16 text with an odd number of bytes");
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        // The bytes 41 00 give 0x0041 in little-endian order. Surrogates are not checked for
        // pairing here, so an unpaired one stays in the text as it was.
        text.push_back(static_cast<char16_t>(big_endian ? (first << 8) | second
                                                        : (second << 8) | first));
    }
    return {std::move(text), {}};
}

// The byte offset of the first sequence that is not valid UTF-8, or the
// size when there is none; decoded into `text`, which must have room for one
// unit per byte. ASCII runs go through the vector widening.
std::size_t decode_utf8_into(std::string_view bytes, std::u16string& text, bool& truncated)
{
    // Writing through the pointer needs no bounds check: no sequence yields more units than it has
    // bytes, the longest turning 4 bytes into 2 units.
    char16_t* out = text.data();
    std::size_t written = 0;
    std::size_t i = 0;
    while (true) {
        // The loop relies on this stopping only at a non-ASCII byte or at the end; an ASCII byte
        // left over would match no lead pattern below and be reported as invalid.
        const std::size_t ascii = widen_ascii(bytes.data() + i, bytes.size() - i, out + written);
        i += ascii, written += ascii;
        if (i == bytes.size()) break;
        const auto lead = static_cast<unsigned char>(bytes[i]);
        char32_t code = 0;
        std::size_t length = 0;
        // The smallest code point that needs this length. It rejects overlong forms: C0 80 decodes
        // to 0, below 0x80.
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F, length = 2, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F, length = 3, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07, length = 4, minimum = 0x10000;
        } else {
            // A continuation byte without a lead (80 to BF), or F8 and above.
            return i;
        }
        // Checked before the continuation bytes are read. E2 82 at the very end asks for 3 bytes
        // where 2 remain, and counts as truncated.
        if (i + length > bytes.size()) {
            truncated = true;
            return i;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return i;
            code = (code << 6) | (next & 0x3F);
        }
        // Surrogates are not valid in UTF-8 even when correctly formed. The offset returned is
        // that of the lead byte, since i has not moved yet.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
            // give DE00.
            code -= 0x10000;
            out[written++] = static_cast<char16_t>(0xD800 + (code >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out[written++] = static_cast<char16_t>(code);
        }
        i += length;
    }
    // Drops the unused room. The early returns skip this, so after a failure the text is full
    // length and only partly written; decode_utf8_or() then discards or replaces it.
    text.resize(written);
    return bytes.size();
}

std::string utf8_failure(std::size_t at, bool truncated)
{
    return "not valid UTF-8 at byte " + std::to_string(at) + (truncated ? " (truncated)" : "");
}

// UTF-8 when it is valid UTF-8; otherwise the text of `legacy` (given for text
// without a byte-order mark), or without one a failure.
decoded_text decode_utf8_or(std::string_view bytes, const code_page* legacy)
{
    decoded_text decoded;
    decoded.text.resize(bytes.size());
    bool truncated = false;
    const std::size_t stopped = decode_utf8_into(bytes, decoded.text, truncated);
    if (stopped == bytes.size()) return decoded;
    if (legacy == nullptr) return failure(utf8_failure(stopped, truncated));
    // The message names a byte only when the code page has set this.
    std::optional<std::size_t> error_at;
    std::optional<std::u16string> text = legacy->decode(bytes, error_at);
    if (!text) {
        return failure("neither UTF-8 nor " + legacy->name() +
                       (error_at ? " (byte " + std::to_string(*error_at) + " has no character in it)" : ""));
    }
    decoded.text = std::move(*text);
    decoded.encoding = text_encoding::legacy;
    return decoded;
}

}  // namespace

decoded_text decode_text(std::string_view bytes, const code_page* legacy)
{
    decoded_text decoded;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        // No code page is passed on: after a UTF-8 mark, invalid bytes are an error and not a
        // reason to try the legacy encoding.
        decoded = decode_utf8_or(bytes.substr(3), nullptr);
        // Set after the call, because the assignment above replaces the whole struct, encoding
        // included.
        decoded.encoding = text_encoding::utf8_with_mark;
    } else if (bytes.starts_with("\xFF\xFE")) {
        decoded = decode_utf16(bytes.substr(2), false);
        decoded.encoding = text_encoding::utf16le;
    } else if (bytes.starts_with("\xFE\xFF")) {
        decoded = decode_utf16(bytes.substr(2), true);
        decoded.encoding = text_encoding::utf16be;
    } else {
        decoded = decode_utf8_or(bytes, legacy);
    }
    if (!decoded.error.empty()) return decoded;

    // The library reads up to the first NUL; a text holding one would be cut
    // short. In UTF-8 only a zero byte decodes to NUL, and memchr finds it fast.
    const bool utf8 = decoded.encoding == text_encoding::utf8 || decoded.encoding == text_encoding::utf8_with_mark;
    // UTF-16 has to be searched by unit, since ordinary characters contain zero bytes: "A" is 41
    // 00 in little-endian order.
    const bool nul = utf8 ? std::memchr(bytes.data(), 0, bytes.size()) != nullptr
                          : decoded.text.find(u'\0') != std::u16string::npos;
    if (nul) {
        // A new result, so the decoded text is dropped and the encoding returns to its default.
        decoded_text binary = failure("contains a NUL character (binary file, or UTF-16 without a byte-order mark?)");
        binary.holds_nul = true;
        return binary;
    }
    return decoded;
}

// Bypasses decode_text(), so no mark is stripped and a NUL is not refused but comes through as
// text.
decoded_text decode_utf8(std::string_view bytes) { return decode_utf8_or(bytes, nullptr); }

decoded_text read_text_file(const std::string& path, const code_page* legacy)
{
    std::string bytes;
    const std::string error = read_file(path_of(path), bytes);
    if (!error.empty()) return failure(error);
    return decode_text(bytes, legacy);
}

std::string to_utf8(std::u16string_view text)
{
    std::string out;
    // Enough for pure ASCII; other text makes the string grow.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        // A high surrogate counts only with a low one right after it. D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600, and the extra step of i skips the second half.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // Catches both a high surrogate without its partner and a low one that no high one
            // precedes.
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

std::string encode_text(std::u16string_view text, text_encoding encoding)
{
    switch (encoding) {
    case text_encoding::utf8: return to_utf8(text);
    case text_encoding::utf8_with_mark: return "\xEF\xBB\xBF" + to_utf8(text);
    case text_encoding::utf16le:
    case text_encoding::utf16be: break;
    // This empty result looks the same as that of an empty UTF-8 text, so callers must sort out
    // legacy files before they call.
    case text_encoding::legacy: return {};
    }
    const bool big_endian = encoding == text_encoding::utf16be;
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    bytes.reserve(2 + text.size() * 2);
    for (const char16_t u : text) {
        const auto high = static_cast<char>(u >> 8);
        const auto low = static_cast<char>(u & 0xFF);
        // U+0041 is written as 00 41 in big-endian order and 41 00 in little-endian.
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    }
    return bytes;
}
