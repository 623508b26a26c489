// SPDX-License-Identifier: MIT
#include "command_options.hpp"

// Recognises an option in either spelling and picks out its value; the test for `=` right after
// the name keeps `--language` from passing as `--lang`.
bool is_option(std::string_view argument, std::string_view name)
{
    return argument == name ||
           (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=');
}

std::optional<std::string_view> option_value(const std::vector<std::string_view>& arguments,
                                             std::size_t& i, std::string_view name)
{
    const std::string_view argument = arguments[i];
    if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=')
        return argument.substr(name.size() + 1);
    if (i + 1 == arguments.size()) return std::nullopt;
    // `i` now stands on the value, so a caller's loop increment moves on to the argument after it.
    return arguments[++i];
}
