// SPDX-License-Identifier: MIT
// corvale rename: every whole-word occurrence of FIND in a file replaced by
// WITH, as the library's replace makes it.
//
// To standard output the text goes in UTF-8, with a UTF-8 byte-order mark when
// the file had a mark of its own, so that the output still tells an editor it
// is Unicode. With --in-place each file keeps its own encoding and mark
// (UTF-16 stays UTF-16, a code page file stays in its code page), and a file
// in which nothing changes is not rewritten.

#include "rename_command.hpp"

#include <corvale_parsers.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "code_page.hpp"
#include "command_options.hpp"
#include "exit_status.hpp"
#include "file_access.hpp"
#include "in_place_write.hpp"
#include "standard_output.hpp"
#include "text_file.hpp"

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#endif

namespace {

const char* const rename_usage =
    "usage: corvale rename [--encoding NAME] FIND WITH FILE\n"
    "       corvale rename --in-place [--verbose] [--encoding NAME] FIND WITH FILE...\n"
    "Prints FILE with every whole-word FIND replaced by WITH (UTF-8), or with\n"
    "--in-place rewrites each FILE in its own encoding.\n";

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "corvale: %s\n%sTry 'corvale rename --help'.\n", message.c_str(), rename_usage);
    return exit_usage;
}

// Tells what went wrong with a file; returns false, for "not handled".
bool failed(const std::string& path, const std::string& message)
{
    std::fprintf(stderr, "corvale: %s: %s\n", path.c_str(), message.c_str());
    return false;
}

const corvale_unit* units(const char16_t* text) { return reinterpret_cast<const corvale_unit*>(text); }

// A struct rather than &free_string: on Windows the header overloads it for
// char16_t texts, and a pointer to it would be ambiguous.
struct give_back {
    void operator()(corvale_unit* text) const noexcept { free_string(text); }
};

// The library's result copied out and given back; nothing when it had no
// memory. The texts are NUL-terminated.
std::optional<std::u16string> replaced(const char16_t* text, const char16_t* find, const char16_t* with)
{
    const std::unique_ptr<corvale_unit, give_back> result(replace(units(text), units(find), units(with)));
    if (result == nullptr) return std::nullopt;
    return std::u16string(reinterpret_cast<const char16_t*>(result.get()));
}

// How many occurrences `replace` turned into WITH. It decides each one from
// the original text alone, so the change in length tells; when FIND and WITH
// are of one length, a replacement by nothing tells instead.
std::optional<std::size_t> occurrences(const unit_text& before, const std::u16string& after,
                                       const std::u16string& find, const std::u16string& with)
{
    if (find.size() != with.size()) {
        const std::size_t grown = after.size() > before.size() ? after.size() - before.size() : before.size() - after.size();
        const std::size_t step = find.size() > with.size() ? find.size() - with.size() : with.size() - find.size();
        return grown / step;
    }
    const std::optional<std::u16string> removed = replaced(before.c_str(), find.c_str(), u"");
    if (!removed) return std::nullopt;
    return (before.size() - removed->size()) / find.size();
}

struct rename_request {
    std::u16string find;
    std::u16string with;
    bool in_place = false;
    bool verbose = false;
    code_page legacy;
    bool encoding_given = false;  // then ASCII files are read, and written, in it too
};

// The new contents of a file in its own encoding, or what keeps it from them.
std::string encoded_for(const decoded_text& file, const std::u16string& text, std::string_view original,
                        const code_page& legacy, std::string& bytes)
{
    if (file.encoding != text_encoding::legacy) {
        bytes = encode_text(text, file.encoding);
        return {};
    }
    // Outside the replacements the file must come back byte for byte.
    const std::optional<std::string> again = legacy.encode(file.text);
    if (!again || *again != original)
        return "cannot be written back unchanged in " + legacy.name() + "; left as it is";
    std::optional<std::string> encoded = legacy.encode(text);
    if (!encoded) return "WITH cannot be written in " + legacy.name() + "; left as it is";
    bytes = std::move(*encoded);
    return {};
}

// Returns whether the file was handled; each failure is told on standard error.
bool rename_in(const std::string& path, const rename_request& request)
{
    byte_buffer bytes;
    // A file to be rewritten must be a regular file, and still the one read
    // when its new contents take its place.
    file_identity as_read;
    const std::string read_error = path == "-"          ? read_standard_input(bytes)
                                   : request.in_place ? read_regular_file(path_of(path), bytes, as_read)
                                                      : read_file(path_of(path), bytes);
    if (!read_error.empty()) return failed(path, read_error);
    const decoded_text file = decode_text(bytes.view(), &request.legacy, request.encoding_given);
    if (!file.error.empty()) return failed(path, file.error);
    const std::optional<std::u16string> text = replaced(file.text.c_str(), request.find.c_str(), request.with.c_str());
    if (!text) return failed(path, "out of memory");

    if (request.in_place) {
        if (*text != file.text.view()) {
            std::string new_bytes;
            std::string error = encoded_for(file, *text, bytes.view(), request.legacy, new_bytes);
            if (error.empty()) error = write_in_place(path_of(path), new_bytes, as_read);
            if (!error.empty()) return failed(path, error);
        }
    } else {
#if defined(_WIN32)
        // The text carries its own line ends; they must not become CRLF twice.
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        const text_encoding marked = file.encoding == text_encoding::utf8 || file.encoding == text_encoding::legacy
                                         ? text_encoding::utf8
                                         : text_encoding::utf8_with_mark;
        write_output(encode_text(*text, marked));
    }
    if (request.verbose) {
        const std::optional<std::size_t> count = occurrences(file.text, *text, request.find, request.with);
        if (!count) return failed(path, "out of memory");
        std::fprintf(stderr, "%s: %zu replaced\n", path.c_str(), *count);
    }
    return true;
}

void print_rename_help()
{
    std::fputs(
        "usage: corvale rename [--encoding NAME] FIND WITH FILE\n"
        "       corvale rename --in-place [--verbose] [--encoding NAME] FIND WITH FILE...\n"
        "\n"
        "Replaces every whole-word occurrence of FIND in FILE by WITH, with the\n"
        "library's replace: exact and case-sensitive, and only where FIND is not\n"
        "part of a longer word (letters, digits and _ join words). FIND and WITH\n"
        "are taken as UTF-8; FIND must not be empty, WITH may be.\n"
        "\n"
        "Without --in-place the new text goes to standard output as UTF-8 (with a\n"
        "UTF-8 byte-order mark when FILE had a mark). FILE - is standard input.\n"
        "A byte-order mark says whether FILE is UTF-8, UTF-16LE or UTF-16BE;\n"
        "without one, a file that is valid UTF-8 is read as UTF-8, and any other in\n"
        "the code page of --encoding. When --encoding is given, a file without a\n"
        "mark that holds no byte from 0x80 up (ASCII) is in that code page too, so\n"
        "that a WITH beyond ASCII is written in it, as in the project's other files.\n"
        "\n"
        "Options:\n"
        "  --in-place       rewrite each FILE in its own encoding instead: through\n"
        "                   a temporary file beside it (.corvale-NNNNNN.tmp), with\n"
        "                   FILE's mode, owner and group, renamed over it, so a\n"
        "                   failure never leaves a half-written file; a file in\n"
        "                   which nothing changes is left untouched, and so is one\n"
        "                   whose code page cannot hold WITH. Refused, and left as\n"
        "                   they are: what is not a regular file (a FIFO, a\n"
        "                   device; a link is followed to its file), and a file\n"
        "                   changed while it was being rewritten (its device,\n"
        "                   inode, size or modification time no longer those read)\n"
        "  --verbose        tell on standard error how many occurrences were\n"
        "                   replaced in each FILE\n"
        "  --encoding NAME  the code page of files that are neither UTF-8 nor\n"
        "                   marked as Unicode (default windows-1252)\n"
        "  -h, --help       show this help and exit\n"
        "  --               the arguments after it are FIND, WITH and FILE, even\n"
        "                   when they begin with -\n"
        "\n"
        "Exit status:\n"
        "  0  the text was written\n"
        "  1  some FILE could not be read, decoded or written, or was refused (the\n"
        "     others still are), or standard output could not be written, or memory\n"
        "     ran out\n"
        "  2  usage error: unknown option or encoding, FIND empty or not UTF-8,\n"
        "     not FIND, WITH and one FILE (several with --in-place)\n",
        stdout);
}

}  // namespace

int run_rename(const std::vector<std::string_view>& arguments)
{
    bool in_place = false;
    bool verbose = false;
    bool encoding_given = false;
    std::string_view encoding = code_page::default_name;
    std::vector<std::string_view> operands;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (options_ended || argument == "-" || !argument.starts_with("-")) {
            operands.push_back(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--in-place") {
            in_place = true;
        } else if (argument == "--verbose") {
            verbose = true;
        } else if (is_option(argument, "--encoding")) {
            const std::optional<std::string_view> name = option_value(arguments, i, "--encoding");
            if (!name) return usage_error("--encoding needs a NAME");
            encoding = *name;
            encoding_given = true;
        } else if (argument == "-h" || argument == "--help") {
            print_rename_help();
            return exit_ok;
        } else {
            return usage_error("unknown option '" + std::string(argument) + "'");
        }
    }
    if (operands.size() < 3) return usage_error("needs FIND, WITH and at least one FILE");
    if (!in_place && operands.size() != 3)
        return usage_error("needs FIND, WITH and one FILE (--in-place rewrites several files)");

    const decoded_text find = decode_utf8(operands[0]);
    const decoded_text with = decode_utf8(operands[1]);
    if (!find.error.empty()) return usage_error("FIND is " + find.error);
    if (!with.error.empty()) return usage_error("WITH is " + with.error);
    if (find.text.empty()) return usage_error("FIND must not be empty");
    std::vector<std::string> paths(operands.begin() + 2, operands.end());
    if (in_place && std::find(paths.begin(), paths.end(), "-") != paths.end())
        return usage_error("standard input (-) cannot be rewritten in place");
    std::optional<code_page> legacy = code_page::named(encoding);
    if (!legacy) return usage_error("unknown encoding '" + std::string(encoding) + "'");

    const rename_request request{std::u16string(find.text.view()), std::u16string(with.text.view()), in_place,
                                 verbose, std::move(*legacy), encoding_given};
    bool all_handled = true;
    for (const named_path& named : expand_wildcards(paths)) {
        const bool handled = named.matched_nothing ? failed(named.path, "no file matches")
                                                   : rename_in(named.path, request);
        all_handled = all_handled && handled;
    }
    return all_handled ? exit_ok : exit_file_failed;
}
