// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// Whether a file or folder name matches a shell pattern: `*` any run of
// characters, `?` one character, `[abc]`, `[a-z]` and `[!abc]` one of a set
// (UTF-8 characters count as one). Names are compared without regard to ASCII
// case on Windows, whose file names are, and exactly elsewhere.
bool name_matches(std::string_view pattern, std::string_view name);
