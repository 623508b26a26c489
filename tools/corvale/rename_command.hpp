// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <vector>

// corvale rename [--in-place] FIND WITH FILE: the arguments after "rename".
// Returns the exit status.
int run_rename(const std::vector<std::string_view>& arguments);
