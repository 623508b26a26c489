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

fs::path path_of(std::string_view utf8)
{
    // The char8_t string makes std::filesystem take the bytes as UTF-8; a plain char string would
    // be read in the platform's native narrow encoding.
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string text_of(const fs::path& path)
{
    // u8string gives UTF-8 on every platform, but as char8_t, so the bytes are copied unchanged
    // into a plain string.
    const std::u8string utf8 = path.u8string();
    return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

namespace {

// For errno values only; codes from GetLastError number their errors differently and go through
// system_category.
std::string system_message(int error) { return std::generic_category().message(error); }

#if defined(_WIN32)
using status_record = struct _stat64;
int status_of(const fs::path& path, status_record& status) { return _wstat64(path.c_str(), &status); }
// Without _O_BINARY the C runtime would turn CR LF into LF and take Ctrl-Z as the end, so the
// bytes read would not be the file's own.
int open_for_reading(const fs::path& path, bool) { return _wopen(path.c_str(), _O_RDONLY | _O_BINARY); }
int status_of_open(int file, status_record& status) { return _fstat64(file, &status); }
bool is_folder(const status_record& status) { return (status.st_mode & _S_IFMT) == _S_IFDIR; }
bool is_regular(const status_record& status) { return (status.st_mode & _S_IFMT) == _S_IFREG; }
// The C runtime's stat fills in no inode, a device that differs between
// stat and fstat, and times to the second: the system tells the size and the
// last write to 100 ns. The file is taken as the one its path names.
std::string identity_by_path(const fs::path& path, file_identity& identity)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return std::system_category().message(static_cast<int>(GetLastError()));
    // The system hands out 64-bit values in two halves: a high half of 1 and a low half of 5 make
    // 4294967301.
    const auto size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const auto written = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                         data.ftLastWriteTime.dwLowDateTime;
    // Device and inode stay 0, so on Windows two identities differ only by size or time. The time
    // counts units of 100 ns: 25000003 of them become 2 seconds and 500000300 nanoseconds.
    identity = {0, 0, static_cast<std::int64_t>(size), static_cast<std::int64_t>(written / 10000000),
                static_cast<std::int64_t>(written % 10000000) * 100};
    return {};
}
std::string identity_of_open(const fs::path& path, const status_record&, file_identity& identity)
{
    // Asks by path, as identity_of does later, so that both identities come from the same source
    // and can be compared.
    return identity_by_path(path, identity);
}
long read_some(int file, char* into, std::size_t count)
{
    // _read takes an unsigned count and returns an int, so a call is held to 1 GiB; the loop in
    // read_all fetches the rest.
    return _read(file, into, count > (1U << 30) ? (1U << 30) : static_cast<unsigned>(count));
}
void close_file(int file) { _close(file); }
#else
using status_record = struct stat;
int status_of(const fs::path& path, status_record& status) { return stat(path.c_str(), &status); }
// Without waiting for a writer, should the path have become a FIFO meanwhile.
int open_for_reading(const fs::path& path, bool no_wait)
{
    return open(path.c_str(), O_RDONLY | O_CLOEXEC | (no_wait ? O_NONBLOCK : 0));
}
int status_of_open(int file, status_record& status) { return fstat(file, &status); }
bool is_folder(const status_record& status) { return S_ISDIR(status.st_mode); }
bool is_regular(const status_record& status) { return S_ISREG(status.st_mode); }
file_identity identity_in(const status_record& status)
{
#  if defined(__APPLE__)
    const struct timespec& modified = status.st_mtimespec;
#  else
    const struct timespec& modified = status.st_mtim;
#  endif
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(modified.tv_sec),
            static_cast<std::int64_t>(modified.tv_nsec)};
}
std::string identity_by_path(const fs::path& path, file_identity& identity)
{
    status_record status;
    if (status_of(path, status) != 0) return system_message(errno);
    identity = identity_in(status);
    return {};
}
std::string identity_of_open(const fs::path&, const status_record& status, file_identity& identity)
{
    // Taken from the open descriptor's status, so it describes the file being read even if the
    // path has since come to name another.
    identity = identity_in(status);
    return {};
}
long read_some(int file, char* into, std::size_t count) { return static_cast<long>(read(file, into, count)); }
void close_file(int file) { close(file); }
#endif

// Reads to the end, sized by `expected` first so that a regular file takes
// one call; a file that grows meanwhile, or a pipe, is read on.
std::string read_all(int file, std::size_t expected, byte_buffer& bytes)
{
    // The spare byte lets the end be seen without growing. For 100 expected bytes the room is 101:
    // one read can bring all 100, and the next, with one byte still free, returns 0.
    std::size_t room = expected + 1;
    std::size_t used = 0;
    bytes.set_size(0);
    char* into = bytes.reserve(room);
    while (true) {
        // A read into no room would return 0 and pass for the end, so a full buffer grows first.
        // From an expected size of 0 the room goes 1, 4098, 12292. The pointer is fetched again
        // because growing may move the bytes.
        if (used == room) {
            room = room * 2 + 4096;
            bytes.set_size(used);
            into = bytes.reserve(room);
        }
        const long got = read_some(file, into + used, room - used);
        if (got == 0) break;
        if (got < 0) {
            // A signal arrived before any data did; nothing is lost by asking again.
            if (errno == EINTR) continue;
            // A failed read leaves no partial contents behind for the caller to mistake for the
            // file.
            bytes.set_size(0);
            return system_message(errno);
        }
        used += static_cast<std::size_t>(got);
    }
    bytes.set_size(used);
    return {};
}

// Reads an open file whose status is known.
std::string read_open_file(int file, const status_record& status, byte_buffer& bytes)
{
    // Takes over the descriptor: it is closed here whether the read succeeds or not, so callers
    // must not close it again. A size is expected only of a regular file, since for a pipe st_size
    // does not tell how much will come.
    std::string error;
    if (is_folder(status)) error = "is a directory";
    else error = read_all(file, is_regular(status) ? static_cast<std::size_t>(status.st_size) : 0, bytes);
    close_file(file);
    return error;
}

// Opens the file and tells its status; on failure the file is closed again.
std::string open_with_status(const fs::path& path, bool no_wait, int& file, status_record& status)
{
    file = open_for_reading(path, no_wait);
    if (file < 0) return system_message(errno);
    if (status_of_open(file, status) == 0) return {};
    // Saved first, because closing the file may overwrite errno.
    const int error = errno;
    close_file(file);
    return system_message(error);
}

}  // namespace

std::string read_file(const fs::path& path, byte_buffer& bytes)
{
    int file = -1;
    status_record status;
    // Opens in the waiting mode, so a FIFO can be read here: the open blocks until a writer
    // appears.
    if (std::string error = open_with_status(path, false, file, status); !error.empty()) return error;
    return read_open_file(file, status, bytes);
}

std::string read_regular_file(const fs::path& path, byte_buffer& bytes, file_identity& identity)
{
    // The path is checked before the open so that nothing but a regular file is opened on purpose,
    // and the descriptor again after it, since the path may name something else by then.
    status_record before;
    if (status_of(path, before) != 0) return system_message(errno);
    if (is_folder(before)) return "is a directory";
    if (!is_regular(before)) return "not a regular file";
    int file = -1;
    status_record status;
    if (std::string error = open_with_status(path, true, file, status); !error.empty()) return error;
    if (!is_regular(status)) {
        close_file(file);
        return "not a regular file";
    }
    // The identity is taken before the contents, so that a write landing during the read can still
    // show as a difference when write_in_place compares.
    if (std::string error = identity_of_open(path, status, identity); !error.empty()) {
        close_file(file);
        return error;
    }
    return read_open_file(file, status, bytes);
}

std::string identity_of(const fs::path& path, file_identity& identity) { return identity_by_path(path, identity); }

std::string read_standard_input(byte_buffer& bytes)
{
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
    const int file = _fileno(stdin);
#else
    const int file = STDIN_FILENO;
#endif
    // The length is not known beforehand, so the buffer starts at one byte and grows. The
    // descriptor is left open.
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
        // The folder keeps its separator, so that a found name can simply be appended: "src\*.bas"
        // splits into "src\" and "*.bas", and "C:*.bas" into "C:" and "*.bas". Wildcards in the
        // folder part are not expanded.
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
        // The first call already delivers a name, hence the loop that tests at its end. A failed
        // search leaves the list empty, just as one without matches does.
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = text_of(fs::path(found.cFileName));
                if (name != "." && name != ".." && name_matches(pattern, name)) names.push_back(name);
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        // Sorted within one argument only: the arguments keep their own order, and a name matched
        // by two of them appears twice.
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return path_of(a) < path_of(b); });
        // The pattern itself is handed back with matched_nothing set, so that the caller can tell
        // it from a file's name.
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
