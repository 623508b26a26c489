// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Paths and file contents as the program handles them: every path is held as
// UTF-8 text (on Windows converted from and to the system's UTF-16 names, so
// that no name is lost to the ANSI code page), and a file is read whole.

std::filesystem::path path_of(std::string_view utf8);
std::string text_of(const std::filesystem::path& path);

// The whole file into `bytes`, in one read where the system allows. Returns
// what went wrong, or an empty string.
std::string read_file(const std::filesystem::path& path, std::string& bytes);
std::string read_standard_input(std::string& bytes);

struct named_path {
    std::string path;
    bool matched_nothing = false;  // a wildcard pattern that no name matches
};

// On Windows, whose shells pass wildcards on unexpanded, an argument with `*`
// or `?` in its last component stands for the names there that match it, in
// name order. Elsewhere the shell has expanded them already, and the paths
// are taken as they are.
std::vector<named_path> expand_wildcards(const std::vector<std::string>& arguments);
