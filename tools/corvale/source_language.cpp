#include "source_language.hpp"

#include <corvale_parsers.h>

namespace {

bool has_extension(std::string_view extensions, std::string_view extension)
{
    while (!extensions.empty()) {
        const std::size_t space = extensions.find(' ');
        if (extensions.substr(0, space) == extension) return true;
        if (space == std::string_view::npos) break;
        extensions.remove_prefix(space + 1);
    }
    return false;
}

}  // namespace

std::optional<language> language_named(std::string_view name)
{
    for (const language_row& row : languages)
        if (row.name == name) return row.id;
    return std::nullopt;
}

std::optional<language> language_of(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string extension(name.substr(dot));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const language_row& row : languages)
        if (has_extension(row.extensions, extension)) return row.id;
    return std::nullopt;
}

std::string_view name_of(language scanned_as)
{
    for (const language_row& row : languages)
        if (row.id == scanned_as) return row.name;
    return {};
}

const int32_t* scan(language scanned_as, const std::u16string& text)
{
    const auto* units = reinterpret_cast<const corvale_unit*>(text.c_str());
    switch (scanned_as) {
    case language::visual_basic: return parse_vb(units);
    case language::c_family: return parse_c(units);
    }
    return nullptr;
}
