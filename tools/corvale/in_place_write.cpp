// SPDX-License-Identifier: MIT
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
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
// The permissions are given after the write: the only one Windows has, read
// only, would stop the write itself.
struct original_file {
    fs::perms permissions;
};
std::string look_at(const fs::path& target, original_file& original)
{
    std::error_code status;
    original.permissions = fs::status(target, status).permissions();
    return status ? status.message() : std::string();
}
int create_new(const fs::path& path, const original_file&)
{
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int take_over(int, const original_file&) { return 0; }
void finish_permissions(const fs::path& path, const original_file& original)
{
    std::error_code ignored;
    fs::permissions(path, original.permissions, fs::perm_options::replace, ignored);
}
long write_some(int file, const char* bytes, std::size_t count)
{
    const unsigned chunk = count > (1U << 30) ? (1U << 30) : static_cast<unsigned>(count);
    return _write(file, bytes, chunk);
}
int flush_to_disk(int file) { return _commit(file); }
int close_file(int file) { return _close(file); }
#else
struct original_file {
    struct stat status;
};
std::string look_at(const fs::path& target, original_file& original)
{
    if (stat(target.c_str(), &original.status) != 0) return std::generic_category().message(errno);
    return {};
}
// Created with the original's permission bits, so that no one else may read
// it meanwhile (the umask may narrow them; take_over gives them back).
int create_new(const fs::path& path, const original_file& original)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, original.status.st_mode & 0777);
}
// Owner and group as the original's where the process may give them, as
// sed -i does (an owner other than oneself takes privilege; a group one
// belongs to does not); then the exact mode, since a change of owner clears
// the set-user-ID and set-group-ID bits.
int take_over(int file, const original_file& original)
{
    if (fchown(file, original.status.st_uid, original.status.st_gid) != 0)
        (void)!fchown(file, static_cast<uid_t>(-1), original.status.st_gid);
    return fchmod(file, original.status.st_mode & 07777) == 0 ? 0 : errno;
}
void finish_permissions(const fs::path&, const original_file&) {}
long write_some(int file, const char* bytes, std::size_t count)
{
    return static_cast<long>(write(file, bytes, count));
}
int flush_to_disk(int file) { return fsync(file); }
int close_file(int file) { return close(file); }
#endif

std::string system_message(int error) { return std::generic_category().message(error); }

// A new, unused file beside the target. Its name is of one length whatever
// the target's, so that a target whose name is as long as the system allows
// can be rewritten too, and it says which program left it behind after a
// killed run.
int create_temporary(const fs::path& target, const original_file& original, fs::path& temporary)
{
    std::minstd_rand names(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string number = std::to_string(100000 + names() % 900000);
        temporary = target.parent_path() / (".corvale-" + number + ".tmp");
        errno = 0;
        const int file = create_new(temporary, original);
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

std::string write_in_place(const fs::path& path, std::string_view bytes, const file_identity& as_read)
{
    std::error_code status;
    fs::path target = path;
    if (fs::is_symlink(target, status)) {
        target = fs::canonical(target, status);
        if (status) return status.message();
    }
    original_file original;
    if (const std::string error = look_at(target, original); !error.empty()) return error;

    fs::path temporary;
    const int file = create_temporary(target, original, temporary);
    if (file < 0)
        return "cannot create a temporary file beside it: " + system_message(errno != 0 ? errno : EEXIST);

    int error = take_over(file, original);
    const bool permissions_failed = error != 0;
    if (error == 0) error = write_all(file, bytes);
    if (close_file(file) != 0 && error == 0) error = errno;
    if (error != 0) {
        fs::remove(temporary, status);
        return (permissions_failed ? "cannot give the new file the permissions: "
                                   : "cannot write the new contents: ") + system_message(error);
    }

    finish_permissions(temporary, original);
    // A change made to the file since it was read would be lost in the rename.
    file_identity now;
    if (const std::string changed = identity_of(target, now); !changed.empty() || now != as_read) {
        fs::remove(temporary, status);
        return changed.empty() ? "changed while it was being rewritten; left as it is"
                               : "cannot check it before replacing it: " + changed;
    }
    fs::rename(temporary, target, status);
    if (status) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return "cannot replace it: " + status.message();
    }
    return {};
}
