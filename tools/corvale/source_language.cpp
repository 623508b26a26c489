// SPDX-License-Identifier: MIT
#include "source_language.hpp"

#include <corvale_parsers.h>

#include "ordered_work.hpp"

#if CORVALE_HAS_THREADS
#  include <mutex>
#  include <thread>
#endif

namespace {

#if CORVALE_HAS_THREADS
// Most scans take a few microseconds, about what putting a thread to sleep
// and waking it costs: a worker that finds the library busy tries again for
// a while, then sleeps until it is free, so that waiting workers do not take
// the processors that the others need for reading and decoding.
class scan_turn {
public:
    void lock()
    {
        for (unsigned tries = 0; tries < 200; ++tries) {
            if (free_.try_lock()) return;
            std::this_thread::yield();
        }
        free_.lock();
    }
    void unlock() { free_.unlock(); }

private:
    std::mutex free_;
};
#endif

// Compares whole words, so ".c" does not match the ".cc" or ".cpp" that begin with it.
bool has_extension(std::string_view extensions, std::string_view extension)
{
    while (!extensions.empty()) {
        const std::size_t space = extensions.find(' ');
        if (extensions.substr(0, space) == extension) return true;
        if (space == std::string_view::npos) break;
        extensions.remove_prefix(space + 1);
    }
    return false;
}

}  // namespace

std::optional<language> language_named(std::string_view name)
{
    for (const language_row& row : languages)
        if (row.name == name) return row.id;
    return std::nullopt;
}

std::optional<language> language_of(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Searching only the last component keeps a dot in a directory name out of it: "a.b/makefile"
    // has no extension.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string extension(name.substr(dot));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const language_row& row : languages)
        if (has_extension(row.extensions, extension)) return row.id;
    return std::nullopt;
}

std::string_view name_of(language scanned_as)
{
    for (const language_row& row : languages)
        if (row.id == scanned_as) return row.name;
    return {};
}

std::optional<std::vector<int32_t>> scan(language scanned_as, const char16_t* text)
{
#if CORVALE_HAS_THREADS
    static scan_turn one_scan_at_a_time;
    const std::lock_guard<scan_turn> held(one_scan_at_a_time);
#endif
    const auto* units = reinterpret_cast<const corvale_unit*>(text);
    const int32_t* found = nullptr;
    switch (scanned_as) {
    case language::visual_basic: found = parse_vb(units); break;
    case language::c_family: found = parse_c(units); break;
    }
    if (found == nullptr) return std::nullopt;
    return std::vector<int32_t>(found + 1, found + 1 + found[0]);
}
