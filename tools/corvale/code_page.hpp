// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A legacy (ANSI) code page, converted by the platform: iconv on POSIX
// systems, MultiByteToWideChar and WideCharToMultiByte on Windows. Files that
// are not UTF-8 and carry no byte-order mark are read in one, Windows-1252
// unless --encoding names another.
class code_page {
public:
    // Empty when the platform's converter does not know the name. On Windows
    // a name is a code page number, alone or after "cp" or "windows-", or
    // "utf-8".
    static std::optional<code_page> named(std::string_view name);

    static constexpr std::string_view default_name = "windows-1252";

    const std::string& name() const { return name_; }

    // The text of `bytes`; on failure an empty optional, with `error_at` set to
    // the offset of the first byte that could not be converted when the
    // converter tells it (otherwise left alone).
    std::optional<std::u16string> decode(std::string_view bytes, std::optional<std::size_t>& error_at) const;

    // The bytes of `text`; empty when some character has no form in the code page.
    std::optional<std::string> encode(std::u16string_view text) const;

private:
    explicit code_page(std::string name) : name_(std::move(name)) {}
    std::string name_;
#if defined(_WIN32)
    unsigned number_ = 0;
#endif
};
