// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// `text` as a JSON string literal, quotes included. Quotation marks,
// backslashes and control characters are escaped; bytes that are not valid
// UTF-8 (a file name on a POSIX system may hold any bytes) become U+FFFD, so
// the output is always valid UTF-8 JSON.
std::string json_string(std::string_view text);
