// SPDX-License-Identifier: MIT
// corvale: what the CorvaleParsers library reports for source files, and its
// whole-word replacement applied to a file.
//
//   corvale lines [--lang vb|c] [-r] [--exclude GLOB] [--format text|json]
//                 [--encoding NAME] [-j N] PATH...
//   corvale rename [--in-place] [--verbose] [--encoding NAME] FIND WITH FILE...
//   corvale --help | --version
//
// Every command shares the exit statuses of exit_status.hpp. Arguments and
// paths are UTF-8 inside (on Windows converted from the UTF-16 command line),
// and so is everything printed.

#include <corvale_parsers.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.hpp"
#include "lines_command.hpp"
#include "rename_command.hpp"
#include "standard_output.hpp"

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  include <windows.h>
#  include <shellapi.h>

#  include "text_file.hpp"
#endif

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
        "  1  some file could not be read, decoded, scanned or written, or standard\n"
        "     output could not be written, or memory ran out (each gets one line on\n"
        "     standard error)\n"
        "  2  usage error: unknown command or option, missing argument\n"
        "\n"
        "'man corvale' tells everything each command does.\n",
        stdout);
}

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "corvale: %s\nTry 'corvale --help'.\n", message.c_str());
    return exit_usage;
}

int run(const std::vector<std::string_view>& arguments)
{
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

#if defined(_WIN32)
// The command line as UTF-16, whatever the ANSI code page could hold.
std::vector<std::string> utf8_arguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** const wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide[i]))));
    LocalFree(wide);
    return arguments;
}

// A console shows the UTF-8 output as such while the program runs.
class utf8_console {
public:
    utf8_console() : previous_(GetConsoleOutputCP())
    {
        if (previous_ != 0) SetConsoleOutputCP(CP_UTF8);
    }
    ~utf8_console()
    {
        if (previous_ != 0) SetConsoleOutputCP(previous_);
    }
    utf8_console(const utf8_console&) = delete;
    utf8_console& operator=(const utf8_console&) = delete;

private:
    UINT previous_;
};
#endif

}  // namespace

int main(int argc, char** argv)
{
#if defined(_WIN32)
    (void)argc, (void)argv;
    const utf8_console console;
    const std::vector<std::string> held = utf8_arguments();
    const std::vector<std::string_view> arguments(held.begin(), held.end());
#else
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
#endif
    int status = exit_file_failed;
    // Whatever goes wrong ends the program with a line that says so, and a
    // status of its own.
    try {
        status = run(arguments);
    } catch (const std::bad_alloc&) {
        std::fputs("corvale: out of memory\n", stderr);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "corvale: %s\n", error.what());
    }
    // A write error of standard output fails any command, whatever it printed.
    if (!finish_output() && status == exit_ok) return exit_file_failed;
    return status;
}
