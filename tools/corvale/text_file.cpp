// SPDX-License-Identifier: MIT
#include "text_file.hpp"

#include <cstring>
#include <optional>

#include "ascii_widen.hpp"
#include "file_access.hpp"

namespace {

// The message must not be empty, because callers tell failure from success by whether `error` is
// empty. Setting the size to 0 drops any units decoded before the failure. `encoding` and
// `holds_nul` are left alone.
void fail(decoded_text& decoded, std::string message)
{
    decoded.text.set_size(0);
    decoded.error = std::move(message);
}

// The library reads up to the first NUL; a text holding one would be cut short.
void fail_binary(decoded_text& decoded)
{
    fail(decoded, "contains a NUL character (binary file, or UTF-16 without a byte-order mark?)");
    decoded.holds_nul = true;
}

// Expects the byte-order mark to be removed already. Surrogates are not checked for pairing, so a
// lone one passes into the text unchanged.
void decode_utf16(std::string_view bytes, bool big_endian, decoded_text& decoded)
{
    if (bytes.size() % 2 != 0) return fail(decoded, "UTF-16 text with an odd number of bytes");
    char16_t* text = decoded.text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // Without the cast to unsigned char, a byte from 0x80 up would be negative where char is
        // signed, and its sign bits would spoil the other half of the unit. In little-endian order
        // AC 20 gives 0x20AC.
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text[i / 2] = static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
    }
    decoded.text.set_size(bytes.size() / 2);
}

// The byte offset of the first sequence that is not valid UTF-8, or the
// size when there is none; decoded into `text`, which must have room for one
// unit per byte. ASCII runs go through the vector widening.
std::size_t decode_utf8_into(std::string_view bytes, unit_text& text, bool& truncated)
{
    // One unit per byte is enough: sequences of one to three bytes give one unit, and four bytes
    // give two.
    char16_t* out = text.reserve(bytes.size());
    std::size_t written = 0;
    std::size_t i = 0;
    while (true) {
        // The lead tests below count on this stopping only at the end or at a byte from 0x80 up,
        // since an ASCII byte that reached them would be rejected as invalid.
        const std::size_t ascii = widen_ascii(bytes.data() + i, bytes.size() - i, out + written);
        i += ascii, written += ascii;
        if (i == bytes.size()) break;
        const auto lead = static_cast<unsigned char>(bytes[i]);
        char32_t code = 0;
        std::size_t length = 0;
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F, length = 2, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F, length = 3, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07, length = 4, minimum = 0x10000;
        } else {
            // No sequence can start here: the byte is a continuation byte (0x80 to 0xBF) or lies
            // from 0xF8 up.
            return i;
        }
        // Must come before the loop below, which reads `length` bytes without looking at the end
        // again.
        if (i + length > bytes.size()) {
            truncated = true;
            return i;
        }
        // Each continuation byte adds six bits: for E2 82 AC the code goes from 0x2 to 0x82 to
        // 0x20AC.
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return i;
            code = (code << 6) | (next & 0x3F);
        }
        // Well-formed bits can still be invalid: C0 AF gives 0x2F, below the 0x80 that needs two
        // bytes; F4 90 80 80 gives 0x110000, past the last code point; ED A0 80 gives the
        // surrogate 0xD800.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten 0x200
            // give 0xDE00.
            code -= 0x10000;
            out[written++] = static_cast<char16_t>(0xD800 + (code >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out[written++] = static_cast<char16_t>(code);
        }
        i += length;
    }
    // Reached only on success. The early returns leave the size unset, so after a failure the
    // caller must replace the text or call `fail`.
    text.set_size(written);
    return bytes.size();
}

std::string utf8_failure(std::size_t at, bool truncated)
{
    return "not valid UTF-8 at byte " + std::to_string(at) + (truncated ? " (truncated)" : "");
}

// Text in `legacy`, which has been chosen for it.
void decode_legacy(std::string_view bytes, const code_page& legacy, decoded_text& decoded)
{
    // When decoding fails with this still empty, the message names the code page but no byte.
    std::optional<std::size_t> error_at;
    const std::optional<std::u16string> text = legacy.decode(bytes, error_at);
    if (!text) {
        return fail(decoded, "neither UTF-8 nor " + legacy.name() +
                                 (error_at ? " (byte " + std::to_string(*error_at) + " has no character in it)" : ""));
    }
    // Replaces whatever the UTF-8 attempt left in the buffer.
    decoded.text.assign(text->data(), text->size());
    decoded.encoding = text_encoding::legacy;
}

// UTF-8 when it is valid UTF-8; otherwise the text of `legacy` (given for text
// without a byte-order mark), or without one a failure.
void decode_utf8_or(std::string_view bytes, const code_page* legacy, bool ascii_in_legacy, decoded_text& decoded)
{
    bool truncated = false;
    const std::size_t stopped = decode_utf8_into(bytes, decoded.text, truncated);
    // A failure always stops at an offset below the size, so equality means success, for empty
    // input too.
    if (stopped == bytes.size()) {
        // Every byte became a unit of its own only if every byte was ASCII.
        if (ascii_in_legacy && legacy != nullptr && decoded.text.size() == bytes.size())
            decode_legacy(bytes, *legacy, decoded);
        return;
    }
    // The UTF-8 offset is reported only when there is no code page to fall back on.
    if (legacy == nullptr) return fail(decoded, utf8_failure(stopped, truncated));
    decode_legacy(bytes, *legacy, decoded);
}

}  // namespace

void decode_text_into(std::string_view bytes, const code_page* legacy, bool ascii_in_legacy, decoded_text& decoded)
{
    // `decoded` may hold an earlier file's result, so these three are reset first. The text needs
    // no reset, as each path below sets it or ends in `fail`.
    decoded.error.clear();
    decoded.holds_nul = false;
    decoded.encoding = text_encoding::utf8;
    const bool utf16le = bytes.starts_with("\xFF\xFE");
    const bool utf16be = bytes.starts_with("\xFE\xFF");
    // Outside UTF-16 only a zero byte decodes to NUL: it is looked for before
    // decoding, as a binary file may well be no valid text at all.
    if (!utf16le && !utf16be && std::memchr(bytes.data(), 0, bytes.size()) != nullptr) return fail_binary(decoded);
    // No code page is passed on: after this mark, invalid UTF-8 is an error and not a reason to
    // try `legacy`.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        decode_utf8_or(bytes.substr(3), nullptr, false, decoded);
        decoded.encoding = text_encoding::utf8_with_mark;
    } else if (utf16le) {
        decode_utf16(bytes.substr(2), false, decoded);
        decoded.encoding = text_encoding::utf16le;
    } else if (utf16be) {
        decode_utf16(bytes.substr(2), true, decoded);
        decoded.encoding = text_encoding::utf16be;
    } else {
        decode_utf8_or(bytes, legacy, ascii_in_legacy, decoded);
    }
    if (!decoded.error.empty()) return;
    // Searched by unit after decoding, because zero bytes are normal in UTF-16: "A" is 41 00 in
    // little-endian order.
    if ((utf16le || utf16be) && decoded.text.view().find(u'\0') != std::u16string_view::npos) fail_binary(decoded);
}

decoded_text decode_text(std::string_view bytes, const code_page* legacy, bool ascii_in_legacy)
{
    decoded_text decoded;
    decode_text_into(bytes, legacy, ascii_in_legacy, decoded);
    return decoded;
}

// Bypasses `decode_text_into`, so no mark is looked for and EF BB BF decodes like any other
// three-byte sequence.
decoded_text decode_utf8(std::string_view bytes)
{
    decoded_text decoded;
    decode_utf8_or(bytes, nullptr, false, decoded);
    return decoded;
}

// Reading and decoding failures both arrive in `error`. `ascii_in_legacy` keeps its default of
// false, so a pure ASCII file counts as UTF-8 even when `legacy` is given.
decoded_text read_text_file(const std::string& path, const code_page* legacy)
{
    byte_buffer bytes;
    const std::string error = read_file(path_of(path), bytes);
    if (!error.empty()) {
        decoded_text failed;
        fail(failed, error);
        return failed;
    }
    return decode_text(bytes.view(), legacy);
}

std::string to_utf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        // Only a high surrogate directly followed by a low one is joined: D83D DE00 gives 0x10000
        // + 0xF400 + 0x200 = 0x1F600. The extra step of `i` skips the low half.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // Only this one unit is replaced; the next is judged on its own.
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            // The lead byte takes the bits above the low six: 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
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

// `legacy` yields an empty string, the same as empty text in plain UTF-8, so callers must handle
// that encoding beforehand.
std::string encode_text(std::u16string_view text, text_encoding encoding)
{
    switch (encoding) {
    case text_encoding::utf8: return to_utf8(text);
    case text_encoding::utf8_with_mark: return "\xEF\xBB\xBF" + to_utf8(text);
    case text_encoding::utf16le:
    case text_encoding::utf16be: break;
    case text_encoding::legacy: return {};
    }
    const bool big_endian = encoding == text_encoding::utf16be;
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    bytes.reserve(2 + text.size() * 2);
    for (const char16_t u : text) {
        // Splitting by shift and mask keeps the byte order independent of the machine's own:
        // 0x20AC is written AC 20 in little-endian and 20 AC in big-endian order.
        const auto high = static_cast<char>(u >> 8);
        const auto low = static_cast<char>(u & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    }
    return bytes;
}
