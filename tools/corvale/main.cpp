// corvale: shows what the library reports for source files, like grep -n,
// and renames a word in a file with the library's whole-word replacement.
//
//   corvale lines [--lang vb|c] FILE...
//   corvale rename [--in-place] FIND WITH FILE
//
// Exit status: 0 when every file was scanned, 1 when any file could not be
// (each gets a one-line error on stderr and the rest are still scanned),
// 2 for a usage error.

#include <corvale_parsers.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.hpp"
#include "rename_command.hpp"
#include "text_file.hpp"

namespace {

enum class language { visual_basic, c_family };

struct extension_row {
    std::string_view extension;  // lower case, with the dot
    language scanned_as;
};

constexpr extension_row extensions[] = {
    {".vb", language::visual_basic},  {".bas", language::visual_basic},
    {".cls", language::visual_basic}, {".frm", language::visual_basic},
    {".ctl", language::visual_basic},
    {".c", language::c_family},       {".h", language::c_family},
    {".cc", language::c_family},      {".cpp", language::c_family},
    {".cxx", language::c_family},     {".c++", language::c_family},
    {".hpp", language::c_family},     {".hh", language::c_family},
    {".hxx", language::c_family},     {".inl", language::c_family},
    {".cs", language::c_family},
};

const char* const usage_text =
    "usage: corvale lines [--lang vb|c] FILE...\n"
    "       corvale rename [--in-place] FIND WITH FILE\n"
    "lines prints FILE:LINE: TEXT for each procedure or function line the library\n"
    "reports; the scanner is chosen by extension unless --lang is given.\n"
    "rename prints FILE with every whole-word FIND replaced by WITH, or with\n"
    "--in-place rewrites FILE.\n";

std::optional<language> language_named(std::string_view name)
{
    if (name == "vb") return language::visual_basic;
    if (name == "c") return language::c_family;
    return std::nullopt;
}

std::optional<language> language_of(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string extension(name.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    for (const extension_row& row : extensions)
        if (row.extension == extension) return row.scanned_as;
    return std::nullopt;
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

// The text of each line, split at LF as the library counts lines, without a trailing CR.
std::vector<std::u16string_view> split_lines(std::u16string_view text)
{
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(u'\n', start);
        std::u16string_view line = text.substr(start, end == std::u16string_view::npos ? end : end - start);
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::u16string_view::npos) return lines;
        start = end + 1;
    }
}

bool print_lines(const std::string& path, std::optional<language> forced)
{
    const std::optional<language> scanned_as = forced ? forced : language_of(path);
    if (!scanned_as) {
        std::fprintf(stderr, "corvale: %s: unknown extension (use --lang vb or c)\n", path.c_str());
        return false;
    }
    const decoded_text file = read_text_file(path);
    if (!file.error.empty()) {
        std::fprintf(stderr, "corvale: %s: %s\n", path.c_str(), file.error.c_str());
        return false;
    }
    const int32_t* found = scan(*scanned_as, file.text);
    if (found == nullptr) {
        std::fprintf(stderr, "corvale: %s: out of memory\n", path.c_str());
        return false;
    }
    const std::vector<std::u16string_view> lines = split_lines(file.text);
    for (int32_t i = 1; i <= found[0]; ++i) {
        const int32_t line = found[i];
        const bool known = line >= 1 && static_cast<std::size_t>(line) <= lines.size();
        const std::string text = known ? to_utf8(lines[static_cast<std::size_t>(line) - 1]) : "";
        std::printf("%s:%ld: %s\n", path.c_str(), static_cast<long>(line), text.c_str());
    }
    return true;
}

int run_lines(const std::vector<std::string_view>& arguments)
{
    std::optional<language> forced;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--lang" || argument.starts_with("--lang=")) {
            std::string_view name;
            if (argument == "--lang") {
                if (i + 1 == arguments.size()) {
                    std::fprintf(stderr, "corvale: --lang needs vb or c\n");
                    return exit_usage;
                }
                name = arguments[++i];
            } else {
                name = argument.substr(std::strlen("--lang="));
            }
            forced = language_named(name);
            if (!forced) {
                std::fprintf(stderr, "corvale: unknown language '%.*s' (use vb or c)\n",
                             static_cast<int>(name.size()), name.data());
                return exit_usage;
            }
        } else if (argument == "--") {
            paths.insert(paths.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         arguments.end());
            break;
        } else if (argument.starts_with("-") && argument.size() > 1) {
            std::fprintf(stderr, "corvale: unknown option '%.*s'\n%s",
                         static_cast<int>(argument.size()), argument.data(), usage_text);
            return exit_usage;
        } else {
            paths.emplace_back(argument);
        }
    }
    if (paths.empty()) {
        std::fputs(usage_text, stderr);
        return exit_usage;
    }

    int status = exit_ok;
    for (const std::string& path : paths)
        if (!print_lines(path, forced)) status = exit_file_failed;
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
        std::fputs(usage_text, arguments.empty() ? stderr : stdout);
        return arguments.empty() ? exit_usage : exit_ok;
    }
    if (arguments[0] == "lines")
        return run_lines({arguments.begin() + 1, arguments.end()});
    if (arguments[0] == "rename")
        return run_rename({arguments.begin() + 1, arguments.end()});
    std::fprintf(stderr, "corvale: unknown command '%.*s'\n%s",
                 static_cast<int>(arguments[0].size()), arguments[0].data(), usage_text);
    return exit_usage;
}
