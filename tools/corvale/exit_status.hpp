// SPDX-License-Identifier: MIT
#pragma once

// The exit statuses every corvale command shares.
inline constexpr int exit_ok = 0;
inline constexpr int exit_file_failed = 1;  // some file could not be read, scanned or written
inline constexpr int exit_usage = 2;
