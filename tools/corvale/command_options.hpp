// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>
#include <vector>

// Options given as "--name VALUE" or "--name=VALUE", as every command takes them.

bool is_option(std::string_view argument, std::string_view name);

// The option's value, moving `i` past it when it is the next argument; empty
// when it is missing.
std::optional<std::string_view> option_value(const std::vector<std::string_view>& arguments,
                                             std::size_t& i, std::string_view name);
