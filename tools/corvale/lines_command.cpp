// corvale lines: the lines on which the library reports procedures and
// function bodies, for files named one by one or found by walking folders,
// as grep-like text or as JSON for tools.

#include "lines_command.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "exit_status.hpp"
#include "json_text.hpp"
#include "source_language.hpp"
#include "text_file.hpp"

namespace {

namespace fs = std::filesystem;

enum class output_format { text, json };

struct lines_options {
    std::optional<language> forced;
    bool recursive = false;
    output_format format = output_format::text;
    std::vector<std::string> paths;
};

void print_usage(std::FILE* stream)
{
    std::fputs("usage: corvale lines [--lang vb|c] [-r] [--format text|json] PATH...\n", stream);
}

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "corvale: %s\n", message.c_str());
    print_usage(stderr);
    std::fputs("Try 'corvale lines --help'.\n", stderr);
    return exit_usage;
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

// Writes each file's result as it is scanned: grep-like lines, or the
// elements of one JSON array.
class report {
public:
    explicit report(output_format format) : format_(format)
    {
        if (format_ == output_format::json) std::fputs("[", stdout);
    }

    void lines(const std::string& path, language scanned_as, const std::u16string& text,
               const int32_t* found)
    {
        if (format_ == output_format::json) {
            begin_object();
            std::printf("{\"path\": %s, \"language\": %s, \"lines\": [", json_string(path).c_str(),
                        json_string(name_of(scanned_as)).c_str());
            for (int32_t i = 1; i <= found[0]; ++i)
                std::printf(i == 1 ? "%ld" : ", %ld", static_cast<long>(found[i]));
            std::fputs("]}", stdout);
            return;
        }
        const std::vector<std::u16string_view> text_lines = split_lines(text);
        for (int32_t i = 1; i <= found[0]; ++i) {
            const int32_t line = found[i];
            const bool known = line >= 1 && static_cast<std::size_t>(line) <= text_lines.size();
            const std::string line_text =
                known ? to_utf8(text_lines[static_cast<std::size_t>(line) - 1]) : "";
            std::printf("%s:%ld: %s\n", path.c_str(), static_cast<long>(line), line_text.c_str());
        }
    }

    // Every failure is also told on stderr; in JSON the file gets an object of its own.
    void failure(const std::string& path, const std::string& message)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "corvale: %s: %s\n", path.c_str(), message.c_str());
        if (format_ == output_format::json) {
            begin_object();
            std::printf("{\"path\": %s, \"error\": %s}", json_string(path).c_str(),
                        json_string(message).c_str());
        }
        failed_ = true;
    }

    int finish()
    {
        if (format_ == output_format::json) std::fputs(objects_ == 0 ? "]\n" : "\n]\n", stdout);
        std::fflush(stdout);
        return failed_ ? exit_file_failed : exit_ok;
    }

private:
    void begin_object() { std::fputs(objects_++ == 0 ? "\n" : ",\n", stdout); }

    output_format format_;
    std::size_t objects_ = 0;
    bool failed_ = false;
};

void scan_file(report& out, const std::string& path, language scanned_as)
{
    const decoded_text file = read_text_file(path);
    if (!file.error.empty()) return out.failure(path, file.error);
    const int32_t* found = scan(scanned_as, file.text);
    if (found == nullptr) return out.failure(path, "out of memory");
    out.lines(path, scanned_as, file.text, found);
}

// Every file below `folder` with an extension of a known language (of the
// forced one, when --lang was given), in name order, folder by folder.
// Symbolic links to folders are not followed, so a link cannot make a loop.
void walk_folder(report& out, const fs::path& folder, std::optional<language> forced)
{
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    if (error) return out.failure(folder.string(), error.message());
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });

    for (const fs::directory_entry& entry : entries) {
        std::error_code status_error;
        if (entry.is_directory(status_error) && !entry.is_symlink(status_error)) {
            walk_folder(out, entry.path(), forced);
            continue;
        }
        if (!entry.is_regular_file(status_error)) continue;
        const std::string path = entry.path().string();
        const std::optional<language> scanned_as = language_of(path);
        if (!scanned_as || (forced && *forced != *scanned_as)) continue;
        scan_file(out, path, *scanned_as);
    }
}

void scan_named_path(report& out, const std::string& path, const lines_options& options)
{
    std::error_code error;
    if (fs::is_directory(path, error)) {
        if (!options.recursive) return out.failure(path, "is a folder (use -r to scan the files in it)");
        return walk_folder(out, path, options.forced);
    }
    // A file named on its own is scanned whatever the walk would skip; without
    // --lang its extension must say which scanner to use.
    const std::optional<language> scanned_as = options.forced ? options.forced : language_of(path);
    if (!scanned_as) return out.failure(path, "unknown extension (use --lang vb or c)");
    scan_file(out, path, *scanned_as);
}

// Takes the value of an option given as "--name VALUE" or "--name=VALUE".
std::optional<std::string_view> option_value(const std::vector<std::string_view>& arguments,
                                             std::size_t& i, std::string_view name)
{
    const std::string_view argument = arguments[i];
    if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=')
        return argument.substr(name.size() + 1);
    if (i + 1 == arguments.size()) return std::nullopt;
    return arguments[++i];
}

bool is_option(std::string_view argument, std::string_view name)
{
    return argument == name ||
           (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=');
}

void print_lines_help()
{
    print_usage(stdout);
    std::fputs(
        "\n"
        "Prints the lines on which the library reports a Visual Basic procedure or\n"
        "a C, C++ or C# function body, one line each: PATH:LINE: TEXT.\n"
        "\n"
        "Options:\n"
        "  --lang vb|c         scan every named file as Visual Basic (vb) or as\n"
        "                      C, C++ or C# (c), whatever its extension; with -r,\n"
        "                      walk only files of that language\n"
        "  -r, --recursive     scan the files below each named folder whose\n"
        "                      extension is known, in name order; other files there\n"
        "                      are skipped (a file named on its own never is)\n"
        "  --format text|json  text (the default), or one JSON array holding an\n"
        "                      object per file: {\"path\": ..., \"language\": \"vb\",\n"
        "                      \"lines\": [9, 13]}, or {\"path\": ..., \"error\": ...}\n"
        "                      for a file that could not be scanned\n"
        "  -h, --help          show this help and exit\n"
        "  --                  the arguments after it are paths\n"
        "\n"
        "Extensions:\n",
        stdout);
    for (const language_row& row : languages)
        std::printf("  %-4s %.*s\n", std::string(row.name).c_str(), static_cast<int>(row.extensions.size()),
                    row.extensions.data());
    std::fputs(
        "\n"
        "Files are read as UTF-8, with or without a byte-order mark, or as UTF-16\n"
        "with one.\n"
        "\n"
        "Exit status:\n"
        "  0  every file was scanned\n"
        "  1  some file could not be read, decoded or scanned, or was of unknown\n"
        "     extension; each gets one line on standard error, the rest are scanned\n"
        "  2  usage error: unknown option or language, no PATH\n",
        stdout);
}

}  // namespace

int run_lines(const std::vector<std::string_view>& arguments)
{
    lines_options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            print_lines_help();
            return exit_ok;
        }
        if (argument == "-r" || argument == "--recursive") {
            options.recursive = true;
        } else if (is_option(argument, "--lang")) {
            const std::optional<std::string_view> name = option_value(arguments, i, "--lang");
            if (!name) return usage_error("--lang needs vb or c");
            options.forced = language_named(*name);
            if (!options.forced) return usage_error("unknown language '" + std::string(*name) + "' (use vb or c)");
        } else if (is_option(argument, "--format")) {
            const std::optional<std::string_view> name = option_value(arguments, i, "--format");
            if (!name) return usage_error("--format needs text or json");
            if (*name == "text") options.format = output_format::text;
            else if (*name == "json") options.format = output_format::json;
            else return usage_error("unknown format '" + std::string(*name) + "' (use text or json)");
        } else if (argument == "--") {
            options.paths.insert(options.paths.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                 arguments.end());
            break;
        } else if (argument.starts_with("-") && argument.size() > 1) {
            return usage_error("unknown option '" + std::string(argument) + "'");
        } else {
            options.paths.emplace_back(argument);
        }
    }
    if (options.paths.empty()) return usage_error("no PATH to scan");

    report out(options.format);
    for (const std::string& path : options.paths) scan_named_path(out, path, options);
    return out.finish();
}
