// SPDX-License-Identifier: MIT
// corvale lines: the lines on which the library reports procedures and
// function bodies, for files named one by one, found by walking folders or
// read from standard input, as grep-like text or as JSON for tools.
//
// The files are read, decoded and scanned on several threads (the scans
// themselves take turns, since the library's scanners share one result list)
// and their results are printed in the order of the files.

#include "lines_command.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "code_page.hpp"
#include "command_options.hpp"
#include "exit_status.hpp"
#include "file_access.hpp"
#include "json_text.hpp"
#include "line_ends.hpp"
#include "name_pattern.hpp"
#include "ordered_work.hpp"
#include "source_language.hpp"
#include "standard_output.hpp"
#include "text_file.hpp"

namespace {

namespace fs = std::filesystem;

enum class output_format { text, json };

// One --exclude pattern: "GLOB/" matches folders only; a GLOB holding "/"
// matches the path below the folder walked, any other a name at any depth.
struct exclusion {
    std::string pattern;  // without the "/" that ends it, or one that begins it
    bool folders_only = false;
    bool by_path = false;
};

struct lines_options {
    std::optional<language> forced;
    bool recursive = false;
    output_format format = output_format::text;
    std::vector<exclusion> excluded;
    std::optional<code_page> legacy;
    bool encoding_given = false;  // then ASCII files are read in it too
    // 0 means that -j was not given, and run_lines then uses processor_count().
    unsigned workers = 0;
    std::vector<std::string> paths;
};

// More would be no faster on any machine this runs on, and each takes a stack.
constexpr unsigned max_workers = 256;
constexpr std::size_t files_per_job = 8;

// One file to scan, or a named path that failed before any reading.
struct file_job {
    std::string path;  // UTF-8, as printed; "-" is standard input
    // Empty only in a job that carries a failure, or for standard input without --lang, which
    // run_lines refuses beforehand. scan_job relies on this when it dereferences the value.
    std::optional<language> scanned_as;
    bool walked = false;  // found by -r, not named on its own
    // When not empty, scan_job reports this message and reads nothing, so the failure still comes
    // out in its place among the files.
    std::string failure;
};

// What a job prints: standard output's part (for JSON one object, without the
// comma between objects), and lines for standard error.
struct file_report {
    std::string out;
    std::string err;
    // Sets the exit status. A binary file skipped by the walk puts a note in `err` but leaves this
    // false.
    bool failed = false;
};

void print_usage(std::FILE* stream)
{
    std::fputs("usage: corvale lines [--lang vb|c] [-r] [--exclude GLOB] [--format text|json]\n"
               "                     [--encoding NAME] [-j N] PATH...\n",
               stream);
}

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "corvale: %s\n", message.c_str());
    print_usage(stderr);
    std::fputs("Try 'corvale lines --help'.\n", stderr);
    return exit_usage;
}

// The text of reported lines, found by counting LFs forward from the last one
// asked for (the library reports lines in text order), without a trailing CR.
class line_finder {
public:
    // Keeps only a view, so the text must outlive the finder.
    explicit line_finder(std::string_view utf8) : text_(utf8) {}

    std::string_view line(int32_t wanted)
    {
        if (wanted < line_) line_ = 1, start_ = 0;
        const std::size_t after = after_line_ends(text_.substr(start_), static_cast<std::uint32_t>(wanted - line_));
        if (after == std::string_view::npos) return {};
        start_ += after;
        line_ = wanted;
        std::string_view rest = text_.substr(start_);
        std::string_view line = rest.substr(0, rest.find('\n'));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

private:
    std::string_view text_;
    int32_t line_ = 1;
    std::size_t start_ = 0;
};

void fail(file_report& report, const file_job& job, const std::string& message, output_format format)
{
    report.err += "corvale: " + job.path + ": " + message + "\n";
    // Assigns rather than appends, so a failed file is a single error object. In text format
    // nothing goes to standard output, and the message appears only on standard error.
    if (format == output_format::json)
        report.out = "{\"path\": " + json_string(job.path) + ", \"error\": " + json_string(message) + "}";
    report.failed = true;
}

void format_lines(file_report& report, const file_job& job, std::string_view utf8,
                  const std::vector<int32_t>& found, output_format format)
{
    // One finder serves the whole file, so lines that come in ascending order are found in a
    // single pass over the text.
    line_finder lines(utf8);
    std::string& out = report.out;
    if (format == output_format::json) {
        out += "{\"path\": " + json_string(job.path) + ", \"language\": " +
               json_string(name_of(*job.scanned_as)) + ", \"lines\": [";
        for (std::size_t i = 0; i < found.size(); ++i) {
            // The comma goes before every element but the first, so an empty result gives
            // `"lines": []`.
            out += i == 0 ? "{\"line\": " : ", {\"line\": ";
            out += std::to_string(found[i]) + ", \"text\": " + json_string(lines.line(found[i])) + "}";
        }
        out += "]}";
        return;
    }
    for (const int32_t line : found) {
        out += job.path;
        out += ':';
        out += std::to_string(line);
        out += ": ";
        out += lines.line(line);
        out += '\n';
    }
}

file_report scan_file(const file_job& job, const lines_options& options)
{
    file_report report;
    if (!job.failure.empty()) {
        fail(report, job, job.failure, options.format);
        return report;
    }
    // Each worker keeps its buffers from one file to the next.
    thread_local byte_buffer bytes;
    thread_local decoded_text file;
    const std::string error = job.path == "-" ? read_standard_input(bytes) : read_file(path_of(job.path), bytes);
    if (!error.empty()) {
        fail(report, job, error, options.format);
        return report;
    }
    decode_text_into(bytes.view(), &*options.legacy, options.encoding_given, file);
    if (file.holds_nul && job.walked) {
        report.err = "corvale: " + job.path + ": skipped: holds NUL characters (a binary file)\n";
        return report;
    }
    if (!file.error.empty()) {
        fail(report, job, file.error, options.format);
        return report;
    }
    const std::optional<std::vector<int32_t>> found = scan(*job.scanned_as, file.text.c_str());
    if (!found) {
        fail(report, job, "out of memory", options.format);
        return report;
    }
    // The lines are printed from UTF-8: the file's own bytes when it is UTF-8.
    std::string converted;
    std::string_view utf8 = bytes.view();
    if (file.encoding == text_encoding::utf8_with_mark) utf8.remove_prefix(3);
    else if (file.encoding != text_encoding::utf8) utf8 = converted = to_utf8(file.text);
    format_lines(report, job, utf8, *found, options.format);
    return report;
}

file_report scan_job(const file_job& job, const lines_options& options)
{
    try {
        return scan_file(job, options);
    } catch (const std::bad_alloc&) {
        file_report report;
        report.err = "corvale: " + job.path + ": out of memory\n";
        report.failed = true;
        return report;
    }
}

// Whether `path` ("a/b/c", below the folder walked) matches `pattern`
// component by component, a "**" component standing for any number of them.
bool path_matches(std::string_view pattern, std::string_view path)
{
    const std::size_t pattern_slash = pattern.find('/');
    const std::string_view first = pattern.substr(0, pattern_slash);
    const std::string_view pattern_rest =
        pattern_slash == std::string_view::npos ? std::string_view() : pattern.substr(pattern_slash + 1);
    const std::size_t path_slash = path.find('/');
    const std::string_view component = path.substr(0, path_slash);
    const std::string_view path_rest =
        path_slash == std::string_view::npos ? std::string_view() : path.substr(path_slash + 1);
    const bool pattern_last = pattern_slash == std::string_view::npos;
    const bool path_last = path_slash == std::string_view::npos;
    if (first == "**") {
        if (pattern_last) return true;
        if (path_matches(pattern_rest, path)) return true;
        return !path_last && path_matches(pattern, path_rest);
    }
    if (!name_matches(first, component)) return false;
    if (pattern_last || path_last) return pattern_last && path_last;
    return path_matches(pattern_rest, path_rest);
}

// `name` is the entry's own name, `below` its path below the folder walked
// ("/"-separated), both as bytes on POSIX systems.
bool excluded(const lines_options& options, std::string_view name, std::string_view below, bool folder)
{
    for (const exclusion& rule : options.excluded) {
        if (rule.folders_only && !folder) continue;
        if (rule.by_path ? path_matches(rule.pattern, below) : name_matches(rule.pattern, name)) return true;
    }
    return false;
}

exclusion exclusion_of(std::string_view glob)
{
    std::string pattern(glob);
#if defined(_WIN32)
    std::replace(pattern.begin(), pattern.end(), '\\', '/');
#endif
    exclusion rule;
    while (pattern.size() > 1 && pattern.ends_with('/')) {
        pattern.pop_back();
        rule.folders_only = true;
    }
    rule.by_path = pattern.find('/') != std::string::npos;
    if (pattern.size() > 1 && pattern.starts_with('/')) pattern.erase(0, 1);
    rule.pattern = std::move(pattern);
    return rule;
}

// A name as --exclude matches it: on POSIX systems the bytes the system
// holds, so that a byte that is not UTF-8 is a character of its own.
std::string matched_name(const fs::path& name)
{
#if defined(_WIN32)
    return text_of(name);
#else
    return name.native();
#endif
}

// Every file below `folder` with an extension of a known language (of the
// forced one, when --lang was given) and not excluded, in name order, folder
// by folder. Symbolic links to folders are not followed, so a link cannot
// make a loop.
using add_job = std::function<void(file_job)>;

void walk_folder(const add_job& add, const fs::path& folder, const std::string& below_root,
                 const lines_options& options)
{
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    if (error) {
        add({text_of(folder), {}, false, error.message()});
        return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });

    for (const fs::directory_entry& entry : entries) {
        std::error_code status_error;
        const std::string name = matched_name(entry.path().filename());
        const std::string below = below_root.empty() ? name : below_root + "/" + name;
        if (entry.is_directory(status_error) && !entry.is_symlink(status_error)) {
            if (!excluded(options, name, below, true)) walk_folder(add, entry.path(), below, options);
            continue;
        }
        if (!entry.is_regular_file(status_error) || excluded(options, name, below, false)) continue;
        const std::optional<language> scanned_as = language_of(name);
        if (!scanned_as || (options.forced && *options.forced != *scanned_as)) continue;
        add({text_of(entry.path()), scanned_as, true, {}});
    }
}

// The jobs for the named paths, in order, each handed on as soon as it is found.
void find_jobs(const add_job& add, const lines_options& options)
{
    for (const named_path& named : expand_wildcards(options.paths)) {
        const std::string& path = named.path;
        if (named.matched_nothing) {
            add({path, {}, false, "no file matches"});
            continue;
        }
        if (path == "-") {
            add({path, options.forced, false, {}});
            continue;
        }
        // A path that is not there says so before anything about its extension.
        std::error_code error;
        const fs::file_status status = fs::status(path_of(path), error);
        if (error) {
            add({path, {}, false, error.message()});
            continue;
        }
        if (fs::is_directory(status)) {
            if (options.recursive) walk_folder(add, path_of(path), "", options);
            else add({path, {}, false, "is a folder (use -r to scan the files in it)"});
            continue;
        }
        // A file named on its own is scanned whatever the walk would skip;
        // without --lang its extension must say which scanner to use.
        const std::optional<language> scanned_as = options.forced ? options.forced : language_of(path);
        if (scanned_as) add({path, scanned_as, false, {}});
        else add({path, {}, false, "unknown extension (use --lang vb or c)"});
    }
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
        "                      are skipped (a file named on its own never is), and\n"
        "                      so are binary files (holding a zero byte), with a\n"
        "                      note; links to folders are not followed\n"
        "  --exclude GLOB      with -r, skip the files and folders whose name matches\n"
        "                      GLOB (* ? [...]), at any depth; a GLOB holding /\n"
        "                      matches the path below the folder named instead\n"
        "                      (vb6/generated, src/*/tests; ** for any number of\n"
        "                      folders); GLOB/ matches folders only; may be given\n"
        "                      more than once\n"
        "  --format text|json  text (the default), or one JSON array holding an\n"
        "                      object per file: {\"path\": ..., \"language\": \"vb\",\n"
        "                      \"lines\": [{\"line\": 9, \"text\": \"Sub Main()\"}]}, or\n"
        "                      {\"path\": ..., \"error\": ...} for a file that could\n"
        "                      not be scanned\n"
        "  --encoding NAME     the code page of files that are neither UTF-8 nor\n"
        "                      marked as Unicode (default windows-1252)\n"
        "  -j, --jobs N        read and decode N files at a time, 1 to 256 (default:\n"
        "                      the processors this process may run on); output\n"
        "                      keeps the files' order\n"
        "  -h, --help          show this help and exit\n"
        "  --                  the arguments after it are paths\n"
        "\n"
        "PATH - is standard input, which needs --lang.\n"
        "\n"
        "Extensions:\n",
        stdout);
    for (const language_row& row : languages)
        std::printf("  %-4s %.*s\n", std::string(row.name).c_str(), static_cast<int>(row.extensions.size()),
                    row.extensions.data());
    std::fputs(
        "\n"
        "A byte-order mark says whether a file is UTF-8, UTF-16LE or UTF-16BE;\n"
        "without one, a file that is valid UTF-8 is read as UTF-8, and any other in\n"
        "the code page of --encoding. When --encoding is given, a file without a\n"
        "mark that holds no byte from 0x80 up (ASCII) is read in that code page too.\n"
        "\n"
        "Exit status:\n"
        "  0  every file was scanned\n"
        "  1  some file could not be read, decoded or scanned, was not there or was\n"
        "     of unknown extension; each gets one line on standard error, the rest\n"
        "     are scanned; or standard output could not be written, or memory ran out\n"
        "  2  usage error: unknown option, language or encoding, no PATH\n",
        stdout);
}

std::optional<unsigned> worker_count(std::string_view text)
{
    unsigned count = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || count > max_workers) return std::nullopt;
        count = count * 10 + static_cast<unsigned>(c - '0');
    }
    if (text.empty() || count == 0 || count > max_workers) return std::nullopt;
    return count;
}

}  // namespace

int run_lines(const std::vector<std::string_view>& arguments)
{
    lines_options options;
    std::string_view encoding = code_page::default_name;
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
        } else if (is_option(argument, "--exclude")) {
            const std::optional<std::string_view> pattern = option_value(arguments, i, "--exclude");
            if (!pattern || pattern->empty()) return usage_error("--exclude needs a GLOB");
            options.excluded.push_back(exclusion_of(*pattern));
        } else if (is_option(argument, "--encoding")) {
            const std::optional<std::string_view> name = option_value(arguments, i, "--encoding");
            if (!name) return usage_error("--encoding needs a NAME");
            encoding = *name;
            options.encoding_given = true;
        } else if (is_option(argument, "--jobs") || argument.starts_with("-j")) {
            std::optional<std::string_view> count;
            if (argument.starts_with("--")) count = option_value(arguments, i, "--jobs");
            else if (argument.size() > 2) count = argument.substr(2);
            else if (i + 1 < arguments.size()) count = arguments[++i];
            const std::optional<unsigned> workers = count ? worker_count(*count) : std::nullopt;
            if (!workers)
                return usage_error("-j needs a number of files at a time, from 1 to " + std::to_string(max_workers));
            options.workers = *workers;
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
    if (!options.forced && std::find(options.paths.begin(), options.paths.end(), "-") != options.paths.end())
        return usage_error("standard input (-) needs --lang vb or c");
    options.legacy = code_page::named(encoding);
    if (!options.legacy) return usage_error("unknown encoding '" + std::string(encoding) + "'");

    std::size_t objects = 0;
    bool failed = false;
    if (options.format == output_format::json) write_output("[");
    {
        const unsigned workers = options.workers != 0 ? options.workers : std::min(processor_count(), max_workers);
        // Files go to the workers a few at a time: most source files take
        // microseconds, less than handing a job over and waking a worker.
        using batch = std::vector<file_job>;
        ordered_work<batch, std::vector<file_report>> work(
            workers,
            [&options](const batch& jobs) {
                std::vector<file_report> reports;
                reports.reserve(jobs.size());
                for (const file_job& job : jobs) reports.push_back(scan_job(job, options));
                return reports;
            },
            [&](std::vector<file_report>& reports) {
                for (const file_report& report : reports) {
                    if (options.format == output_format::json && !report.out.empty())
                        write_output(objects++ == 0 ? "\n" : ",\n");
                    write_output(report.out);
                    if (!report.err.empty()) {
                        // Standard error comes after what this file printed, not before.
                        std::fflush(stdout);
                        std::fputs(report.err.c_str(), stderr);
                    }
                    failed = failed || report.failed;
                }
            });
        if (workers > 1 && work.started() < workers) {
            std::fprintf(stderr, "corvale: could start only %u of %u threads; going on with %u\n", work.started(),
                         workers, work.started() > 0 ? work.started() : 1U);
        }
        batch jobs;
        const auto hand_over = [&] {
            if (!jobs.empty()) work.add(std::move(jobs));
            jobs = batch();
        };
        find_jobs(
            [&](file_job job) {
                jobs.push_back(std::move(job));
                if (jobs.size() == files_per_job) hand_over();
            },
            options);
        hand_over();
        work.finish();
    }
    if (options.format == output_format::json) write_output(objects == 0 ? "]\n" : "\n]\n");
    return failed ? exit_file_failed : exit_ok;
}
