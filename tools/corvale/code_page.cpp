// SPDX-License-Identifier: MIT
#include "code_page.hpp"

#include <bit>
#include <cerrno>

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  include <windows.h>
#else
#  include <iconv.h>
#endif

#if !defined(_WIN32)
namespace {

// UTF-16 in the machine's own order, as char16_t holds it.
const char* const native_utf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// One conversion descriptor per call: a descriptor keeps state and may not be
// shared between threads, and legacy files are few.
class converter {
public:
    converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~converter()
    {
        if (ok()) iconv_close(handle_);
    }
    converter(const converter&) = delete;
    converter& operator=(const converter&) = delete;
    bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `in` into `out` (grown as needed); returns the offset of
    // the first byte that could not be converted, or `in.size()` on success.
    std::size_t run(std::string_view in, std::string& out, std::size_t room)
    {
        out.resize(room);
        char* source = const_cast<char*>(in.data());
        std::size_t source_left = in.size();
        std::size_t written = 0;
        while (true) {
            char* target = out.data() + written;
            std::size_t target_left = out.size() - written;
            // With the input used up, one more call ends a stateful encoding's last shift.
            const bool flushing = source_left == 0;
            const std::size_t result = flushing ? iconv(handle_, nullptr, nullptr, &target, &target_left)
                                                : iconv(handle_, &source, &source_left, &target, &target_left);
            written = out.size() - target_left;
            if (result != static_cast<std::size_t>(-1)) {
                if (flushing) break;
                continue;
            }
            if (errno == E2BIG) {
                out.resize(out.size() * 2 + 16);
                continue;
            }
            return in.size() - source_left;
        }
        out.resize(written);
        return in.size();
    }

private:
    iconv_t handle_;
};

}  // namespace

std::optional<code_page> code_page::named(std::string_view name)
{
    const std::string text(name);
    if (text.empty() || !converter(native_utf16, text.c_str()).ok()) return std::nullopt;
    return code_page(text);
}

std::optional<std::u16string> code_page::decode(std::string_view bytes, std::optional<std::size_t>& error_at) const
{
    converter convert(native_utf16, name_.c_str());
    std::string units;
    const std::size_t stopped = convert.run(bytes, units, bytes.size() * 2 + 16);
    if (!convert.ok() || stopped != bytes.size()) {
        if (convert.ok()) error_at = stopped;
        return std::nullopt;
    }
    std::u16string text(units.size() / 2, u'\0');
    units.copy(reinterpret_cast<char*>(text.data()), text.size() * 2);
    return text;
}

std::optional<std::string> code_page::encode(std::u16string_view text) const
{
    converter convert(name_.c_str(), native_utf16);
    const std::string_view units(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    std::string bytes;
    if (!convert.ok() || convert.run(units, bytes, text.size() + 16) != units.size()) return std::nullopt;
    return bytes;
}

#else

namespace {

// "1252", "cp1252", "windows-1252" (any case), or "utf-8": the code page's number, or 0.
unsigned number_of(std::string_view name)
{
    std::string lower;
    for (const char c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "utf-8" || lower == "utf8") return CP_UTF8;
    std::string_view digits = lower;
    for (const std::string_view prefix : {"windows-", "cp"})
        if (digits.starts_with(prefix)) digits.remove_prefix(prefix.size());
    if (digits.empty() || digits.size() > 5) return 0;
    unsigned number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return number;
}

}  // namespace

std::optional<code_page> code_page::named(std::string_view name)
{
    const unsigned number = number_of(name);
    if (number == 0 || !IsValidCodePage(number)) return std::nullopt;
    code_page page{std::string(name)};
    page.number_ = number;
    return page;
}

std::optional<std::u16string> code_page::decode(std::string_view bytes, std::optional<std::size_t>&) const
{
    if (bytes.empty()) return std::u16string();
    if (bytes.size() > 0x7FFFFFFF) return std::nullopt;
    const int size = static_cast<int>(bytes.size());
    // Some code pages take no flags at all.
    DWORD flags = MB_ERR_INVALID_CHARS;
    int length = MultiByteToWideChar(number_, flags, bytes.data(), size, nullptr, 0);
    if (length == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        length = MultiByteToWideChar(number_, flags, bytes.data(), size, nullptr, 0);
    }
    if (length == 0) return std::nullopt;
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(number_, flags, bytes.data(), size, text.data(), length);
    return std::u16string(text.begin(), text.end());
}

std::optional<std::string> code_page::encode(std::u16string_view text) const
{
    if (text.empty()) return std::string();
    if (text.size() > 0x7FFFFFFF) return std::nullopt;
    const std::wstring wide(text.begin(), text.end());
    const int size = static_cast<int>(wide.size());
    // No best-fit mapping ("é" to "e"): a character without a form of its own
    // is a failure. UTF-8 takes no default character, only the error flag.
    const bool utf8 = number_ == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL defaulted = FALSE;
    BOOL* const defaulted_at = utf8 ? nullptr : &defaulted;
    const int length = WideCharToMultiByte(number_, flags, wide.data(), size, nullptr, 0, nullptr, defaulted_at);
    if (length == 0 || defaulted) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(number_, flags, wide.data(), size, bytes.data(), length, nullptr, defaulted_at);
    if (defaulted) return std::nullopt;
    // A code page may still map a character to a different one's bytes.
    std::optional<std::size_t> ignored;
    if (decode(bytes, ignored) != std::u16string(text)) return std::nullopt;
    return bytes;
}

#endif
