// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "file_access.hpp"

// Replaces a file's contents so that no reader, and no failure, ever leaves it
// half-written: the bytes go to a new file in the same folder, which is flushed
// to disk and then renamed over the original. The new file is created with
// the original's permissions (never wider, not even while it is written) and,
// where the process may give them, its owner and group; a symbolic link keeps
// pointing at the file it named, which is the one replaced. Just before the
// rename the file must still be the one read (`as_read`): one changed
// meanwhile is left as it is. Returns what went wrong, or an empty string on
// success; after a failure the original is unchanged and the new file is gone
// (a killed run may leave it behind, as .corvale-NNNNNN.tmp beside FILE).
std::string write_in_place(const std::filesystem::path& path, std::string_view bytes, const file_identity& as_read);
