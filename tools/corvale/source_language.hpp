// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which of the library's scanners a source file goes to: chosen by the file's
// extension, or by name with --lang.

enum class language { visual_basic, c_family };

struct language_row {
    language id;
    std::string_view name;        // as given to --lang and written in JSON output
    std::string_view extensions;  // lower case, each with its dot, separated by spaces
};

// One row per scanner; a new file type is a new extension in its row.
inline constexpr language_row languages[] = {
    {language::visual_basic, "vb", ".vb .bas .cls .frm .ctl"},
    {language::c_family, "c", ".c .h .cc .cpp .cxx .c++ .hpp .hh .hxx .inl .cs"},
};

std::optional<language> language_named(std::string_view name);

// By the extension of the path's last component, compared without regard to ASCII case.
std::optional<language> language_of(std::string_view path);

std::string_view name_of(language scanned_as);

// The lines the library reports for the NUL-terminated text, copied out of its
// result list (empty when the library had no memory). The library's scanners
// share that one list, so scans from several threads take turns.
std::optional<std::vector<int32_t>> scan(language scanned_as, const char16_t* text);
