// corvale: what the CorvaleParsers library reports for source files, and its
// whole-word replacement applied to a file.
//
//   corvale lines [--lang vb|c] [-r] [--format text|json] PATH...
//   corvale rename [--in-place] FIND WITH FILE
//   corvale --help | --version
//
// Every command shares the exit statuses of exit_status.hpp.

#include <corvale_parsers.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.hpp"
#include "lines_command.hpp"
#include "rename_command.hpp"

namespace {

struct command_row {
    std::string_view name;
    std::string_view summary;
    int (*run)(const std::vector<std::string_view>& arguments);
};

constexpr command_row commands[] = {
    {"lines", "print the lines on which procedures and function bodies begin", run_lines},
    {"rename", "replace a whole word in a file, to standard output or in place", run_rename},
};

void print_program_help()
{
    std::fputs(
        "usage: corvale COMMAND [OPTION]... [ARGUMENT]...\n"
        "       corvale --help | --version\n"
        "\n"
        "Shows what the CorvaleParsers library answers for source files.\n"
        "\n"
        "Commands:\n",
        stdout);
    for (const command_row& command : commands)
        std::printf("  %-8s %.*s\n", std::string(command.name).c_str(),
                    static_cast<int>(command.summary.size()), command.summary.data());
    std::fputs(
        "\n"
        "Options:\n"
        "  -h, --help     show this help and exit\n"
        "  --version      show the version and exit\n"
        "\n"
        "'corvale COMMAND --help' shows a command's options.\n"
        "\n"
        "Exit status:\n"
        "  0  success\n"
        "  1  some file could not be read, decoded, scanned or written (each gets\n"
        "     one line on standard error)\n"
        "  2  usage error: unknown command or option, missing argument\n",
        stdout);
}

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "corvale: %s\nTry 'corvale --help'.\n", message.c_str());
    return exit_usage;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty()) return usage_error("no command (use lines or rename)");
    const std::string_view first = arguments[0];
    if (first == "-h" || first == "--help") {
        print_program_help();
        return exit_ok;
    }
    if (first == "--version") {
        std::printf("corvale %s\n", CORVALE_VERSION_STRING);
        return exit_ok;
    }
    for (const command_row& command : commands)
        if (command.name == first) return command.run({arguments.begin() + 1, arguments.end()});
    return usage_error("unknown command '" + std::string(first) + "' (use lines or rename)");
}
