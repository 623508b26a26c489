// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "reusable_buffer.hpp"

// Paths and file contents as the program handles them: every path is held as
// UTF-8 text (on Windows converted from and to the system's UTF-16 names, so
// that no name is lost to the ANSI code page), and a file is read whole.

std::filesystem::path path_of(std::string_view utf8);
std::string text_of(const std::filesystem::path& path);

using byte_buffer = reusable_buffer<char>;

// What tells whether a file is still the one that was read: the same file
// (device and inode), of the same size, last written at the same time.
struct file_identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
    bool operator==(const file_identity&) const = default;
};

// The whole file into `bytes`, in one read where the system allows. Returns
// what went wrong, or an empty string.
std::string read_file(const std::filesystem::path& path, byte_buffer& bytes);
std::string read_standard_input(byte_buffer& bytes);

// The same for a file that is to be rewritten: only a regular file (after
// following symbolic links) is read, and its identity as it was read is
// given back. Anything else is refused without being opened, so that a FIFO's
// writer, or a device, never notices.
std::string read_regular_file(const std::filesystem::path& path, byte_buffer& bytes, file_identity& identity);

// The identity of the file `path` names now (following symbolic links).
std::string identity_of(const std::filesystem::path& path, file_identity& identity);

struct named_path {
    std::string path;
    bool matched_nothing = false;  // a wildcard pattern that no name matches
};

// On Windows, whose shells pass wildcards on unexpanded, an argument with `*`
// or `?` in its last component stands for the names there that match it, in
// name order. Elsewhere the shell has expanded them already, and the paths
// are taken as they are.
std::vector<named_path> expand_wildcards(const std::vector<std::string>& arguments);
