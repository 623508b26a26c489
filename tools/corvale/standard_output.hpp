// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// Standard output for every command, with its write errors caught: a full
// disk or a closed pipe must not pass for success.

// Writes the bytes as they are (on Windows in text mode, LF as CR LF, unless
// the command switched the stream to binary). A failure is remembered.
void write_output(std::string_view bytes);

// Flushes standard output. When any write to it failed, here or before, tells
// so on standard error in one line and returns false.
bool finish_output();
