// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <vector>

// corvale lines [OPTION]... PATH...: the arguments after "lines".
// Returns the exit status.
int run_lines(const std::vector<std::string_view>& arguments);
