// SPDX-License-Identifier: MIT
#include "file_access.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "name_pattern.hpp"

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  include <windows.h>
#  include <fcntl.h>
#  include <io.h>
#  include <sys/stat.h>
#else
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace fs = std::filesystem;

// Goes through char8_t because that type tells std::filesystem the bytes are UTF-8; from plain
// char, Windows would read them in the ANSI code page.
fs::path path_of(std::string_view utf8)
{
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string text_of(const fs::path& path)
{
    const std::u8string utf8 = path.u8string();
    return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

namespace {

std::string system_message(int error) { return std::generic_category().message(error); }

#if defined(_WIN32)
int open_for_reading(const fs::path& path) { return _wopen(path.c_str(), _O_RDONLY | _O_BINARY); }
// The size in bytes, or a negative mark: -1 when the status cannot be read, with the reason in
// errno, and -2 for a directory.
long long size_of(int file)
{
    struct _stat64 status;
    if (_fstat64(file, &status) != 0) return -1;
    return (status.st_mode & _S_IFMT) == _S_IFDIR ? -2 : status.st_size;
}
long read_some(int file, char* into, std::size_t count)
{
    // _read takes an unsigned count and returns an int, so one call is held to 1 GiB; read_all
    // loops for the rest.
    return _read(file, into, count > (1U << 30) ? (1U << 30) : static_cast<unsigned>(count));
}
void close_file(int file) { _close(file); }
#else
int open_for_reading(const fs::path& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }
long long size_of(int file)
{
    struct stat status;
    if (fstat(file, &status) != 0) return -1;
    return S_ISDIR(status.st_mode) ? -2 : static_cast<long long>(status.st_size);
}
long read_some(int file, char* into, std::size_t count) { return static_cast<long>(read(file, into, count)); }
void close_file(int file) { close(file); }
#endif

// Reads to the end, sized by `expected` first so that a regular file takes
// one call; a file that grows meanwhile, or a pipe, is read on.
std::string read_all(int file, std::size_t expected, std::string& bytes)
{
    // The spare byte leaves room for the read that finds the end: a 100-byte file gets a buffer of
    // 101, the first read returns 100 and the next returns 0 without any growth.
    bytes.resize(expected + 1);
    std::size_t used = 0;
    while (true) {
        // The buffer must never be full at a read, since asking for 0 bytes returns 0 and would
        // look like the end. Standard input starts at 1 byte and grows to 4098.
        if (used == bytes.size()) bytes.resize(bytes.size() * 2 + 4096);
        const long got = read_some(file, bytes.data() + used, bytes.size() - used);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return system_message(errno);
        }
        used += static_cast<std::size_t>(got);
    }
    // Cuts off the unused room. A failure returns before this, so `bytes` is meaningful only when
    // the returned message is empty.
    bytes.resize(used);
    return {};
}

}  // namespace

std::string read_file(const fs::path& path, std::string& bytes)
{
    const int file = open_for_reading(path);
    if (file < 0) return system_message(errno);
    const long long size = size_of(file);
    std::string error;
    // -2 is negative too, so it has to be tested before the general failure, for which alone errno
    // is meant to be read.
    if (size == -2) error = "is a directory";
    else if (size < 0) error = system_message(errno);
    else error = read_all(file, static_cast<std::size_t>(size), bytes);
    // The message has been built by now, so closing cannot disturb the errno it came from.
    close_file(file);
    return error;
}

std::string read_standard_input(std::string& bytes)
{
#if defined(_WIN32)
    // In text mode the Windows runtime would turn CR LF into LF and take Ctrl-Z for the end of
    // input, which would spoil UTF-16 text in particular.
    _setmode(_fileno(stdin), _O_BINARY);
    const int file = _fileno(stdin);
#else
    const int file = STDIN_FILENO;
#endif
    return read_all(file, 0, bytes);
}

#if defined(_WIN32)
namespace {

bool has_wildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

}  // namespace

std::vector<named_path> expand_wildcards(const std::vector<std::string>& arguments)
{
    std::vector<named_path> paths;
    for (const std::string& argument : arguments) {
        // Splits after the last separator or drive colon: `src\*.bas` gives `src\` and `*.bas`,
        // and `C:*.bas` gives `C:` and `*.bas`. Only the second part is checked for wildcards.
        const std::size_t cut = argument.find_last_of("/\\:");
        const std::string folder = cut == std::string::npos ? "" : argument.substr(0, cut + 1);
        const std::string pattern = argument.substr(folder.size());
        if (!has_wildcard(pattern)) {
            paths.push_back({argument});
            continue;
        }
        // The system finds the candidates; the pattern is matched again on
        // the long names, since the system also matches it against short
        // (8.3) names, where "*.bas" takes in "x.basic".
        std::vector<std::string> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileExW(path_of(argument).c_str(), FindExInfoBasic, &found,
                                               FindExSearchNameMatch, nullptr, 0);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = text_of(fs::path(found.cFileName));
                // The system lists `.` and `..` as well, and a pattern such as `*` would take them
                // in.
                if (name != "." && name != ".." && name_matches(pattern, name)) names.push_back(name);
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return path_of(a) < path_of(b); });
        // The argument is kept and marked rather than dropped, so that the caller can report it.
        if (names.empty()) paths.push_back({argument, true});
        for (const std::string& name : names) paths.push_back({folder + name});
    }
    return paths;
}
#else
std::vector<named_path> expand_wildcards(const std::vector<std::string>& arguments)
{
    std::vector<named_path> paths;
    for (const std::string& argument : arguments) paths.push_back({argument});
    return paths;
}
#endif
