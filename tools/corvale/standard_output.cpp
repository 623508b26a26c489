// SPDX-License-Identifier: MIT
#include "standard_output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int first_error = 0;  // errno of the first failed write, or -1 when it gave none

// Later failures do not replace the first. The -1 keeps the value nonzero when errno is 0, so
// finish_output() still reports a failure.
void note_failure()
{
    if (first_error == 0) first_error = errno != 0 ? errno : -1;
}

}  // namespace

void write_output(std::string_view bytes)
{
    // Successful calls need not reset errno, so an old value could pass for the cause.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) note_failure();
}

bool finish_output()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) note_failure();
    if (first_error == 0) return true;
    std::fprintf(stderr, "corvale: standard output: write error%s%s\n", first_error > 0 ? ": " : "",
                 first_error > 0 ? std::strerror(first_error) : "");
    return false;
}
