#include "in_place_write.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <sys/stat.h>
#else
#  include <fcntl.h>
#  include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
int create_new(const fs::path& path)
{
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long write_some(int file, const char* bytes, std::size_t count)
{
    const unsigned chunk = count > (1U << 30) ? (1U << 30) : static_cast<unsigned>(count);
    return _write(file, bytes, chunk);
}
int flush_to_disk(int file) { return _commit(file); }
int close_file(int file) { return _close(file); }
#else
int create_new(const fs::path& path)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
long write_some(int file, const char* bytes, std::size_t count)
{
    return static_cast<long>(write(file, bytes, count));
}
int flush_to_disk(int file) { return fsync(file); }
int close_file(int file) { return close(file); }
#endif

std::string system_message(int error) { return std::generic_category().message(error); }

// A new, unused file beside the target, named after it so that a leftover
// from a killed run is easy to recognise.
int create_temporary(const fs::path& target, fs::path& temporary)
{
    std::minstd_rand names(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target;
        temporary += ".corvale-" + std::to_string(names() % 1000000) + ".tmp";
        errno = 0;
        const int file = create_new(temporary);
        if (file >= 0 || errno != EEXIST) return file;
    }
    return -1;
}

// Writes everything, then forces it to disk, so that the rename can never
// expose a file whose data is still only in memory.
int write_all(int file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const long written = write_some(file, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return flush_to_disk(file) == 0 ? 0 : errno;
}

}  // namespace

std::string write_in_place(const std::string& path, std::string_view bytes)
{
    std::error_code status;
    fs::path target = path;
    if (fs::is_symlink(target, status)) {
        target = fs::canonical(target, status);
        if (status) return status.message();
    }
    const fs::perms permissions = fs::status(target, status).permissions();
    if (status) return status.message();

    fs::path temporary;
    const int file = create_temporary(target, temporary);
    if (file < 0)
        return "cannot create a temporary file beside it: " + system_message(errno != 0 ? errno : EEXIST);

    int error = write_all(file, bytes);
    if (close_file(file) != 0 && error == 0) error = errno;
    if (error != 0) {
        fs::remove(temporary, status);
        return "cannot write the new contents: " + system_message(error);
    }

    // Best effort: the owner may not be able to give every bit back (set-user-ID, say).
    fs::permissions(temporary, permissions, fs::perm_options::replace, status);
    fs::rename(temporary, target, status);
    if (status) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return "cannot replace it: " + status.message();
    }
    return {};
}
