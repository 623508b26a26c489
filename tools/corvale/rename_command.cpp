// corvale rename: every whole-word occurrence of FIND in FILE replaced by WITH,
// as the library's replace makes it.
//
// To standard output the text goes in UTF-8, with a UTF-8 byte-order mark when
// the file had a mark of its own, so that the output still tells an editor it
// is Unicode. With --in-place the file keeps its own encoding and mark (UTF-16
// stays UTF-16), and a file in which nothing changes is not rewritten.

#include "rename_command.hpp"

#include <corvale_parsers.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "exit_status.hpp"
#include "in_place_write.hpp"
#include "text_file.hpp"

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#endif

namespace {

const char* const rename_usage =
    "usage: corvale rename [--in-place] FIND WITH FILE\n"
    "Prints FILE with every whole-word FIND replaced by WITH (UTF-8), or with\n"
    "--in-place rewrites FILE in its own encoding.\n";

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "corvale: %s\n%sTry 'corvale rename --help'.\n", message.c_str(), rename_usage);
    return exit_usage;
}

int file_error(const std::string& path, const std::string& message)
{
    std::fprintf(stderr, "corvale: %s: %s\n", path.c_str(), message.c_str());
    return exit_file_failed;
}

const corvale_unit* units(const std::u16string& text)
{
    return reinterpret_cast<const corvale_unit*>(text.c_str());
}

// A struct rather than &free_string: on Windows the header overloads it for
// char16_t texts, and a pointer to it would be ambiguous.
struct give_back {
    void operator()(corvale_unit* text) const noexcept { free_string(text); }
};

// The library's result copied out and given back; nothing when it had no memory.
std::optional<std::u16string> replaced(const std::u16string& text, const std::u16string& find,
                                       const std::u16string& with)
{
    const std::unique_ptr<corvale_unit, give_back> result(replace(units(text), units(find), units(with)));
    if (result == nullptr) return std::nullopt;
    return std::u16string(reinterpret_cast<const char16_t*>(result.get()));
}

bool write_to_standard_output(const std::string& bytes)
{
#if defined(_WIN32)
    // The text carries its own line ends; they must not become CRLF twice.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
           std::fflush(stdout) == 0;
}

void print_rename_help()
{
    std::fputs(
        "usage: corvale rename [--in-place] FIND WITH FILE\n"
        "\n"
        "Replaces every whole-word occurrence of FIND in FILE by WITH, with the\n"
        "library's replace: exact and case-sensitive, and only where FIND is not\n"
        "part of a longer word (letters, digits and _ join words). FIND and WITH\n"
        "are taken as UTF-8; FIND must not be empty, WITH may be.\n"
        "\n"
        "Without --in-place the new text goes to standard output as UTF-8 (with a\n"
        "UTF-8 byte-order mark when FILE had a mark). FILE is read as UTF-8, with\n"
        "or without a byte-order mark, or as UTF-16 with one.\n"
        "\n"
        "Options:\n"
        "  --in-place   rewrite FILE in its own encoding instead: through a\n"
        "               temporary file renamed over it, so a failure never leaves\n"
        "               a half-written file; a file in which nothing changes is\n"
        "               left untouched\n"
        "  -h, --help   show this help and exit\n"
        "  --           the arguments after it are FIND, WITH and FILE, even when\n"
        "               they begin with -\n"
        "\n"
        "Exit status:\n"
        "  0  the text was written\n"
        "  1  FILE could not be read or decoded, or the result not written\n"
        "  2  usage error: unknown option, FIND empty or not UTF-8, not exactly\n"
        "     FIND, WITH and FILE\n",
        stdout);
}

}  // namespace

int run_rename(const std::vector<std::string_view>& arguments)
{
    bool in_place = false;
    std::vector<std::string_view> operands;
    bool options_ended = false;
    for (const std::string_view argument : arguments) {
        if (options_ended || argument == "-" || !argument.starts_with("-")) {
            operands.push_back(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--in-place") {
            in_place = true;
        } else if (argument == "-h" || argument == "--help") {
            print_rename_help();
            return exit_ok;
        } else {
            return usage_error("unknown option '" + std::string(argument) + "'");
        }
    }
    if (operands.size() != 3) return usage_error("needs FIND, WITH and FILE");

    const decoded_text find = decode_utf8(operands[0]);
    const decoded_text with = decode_utf8(operands[1]);
    if (!find.error.empty()) return usage_error("FIND is " + find.error);
    if (!with.error.empty()) return usage_error("WITH is " + with.error);
    if (find.text.empty()) return usage_error("FIND must not be empty");
    const std::string path(operands[2]);

    const decoded_text file = read_text_file(path);
    if (!file.error.empty()) return file_error(path, file.error);
    const std::optional<std::u16string> text = replaced(file.text, find.text, with.text);
    if (!text) return file_error(path, "out of memory");

    if (in_place) {
        if (*text == file.text) return exit_ok;
        const std::string error = write_in_place(path, encode_text(*text, file.encoding));
        return error.empty() ? exit_ok : file_error(path, error);
    }
    const text_encoding output_encoding =
        file.encoding == text_encoding::utf8 ? text_encoding::utf8 : text_encoding::utf8_with_mark;
    if (!write_to_standard_output(encode_text(*text, output_encoding)))
        return file_error("standard output", "write error");
    return exit_ok;
}
