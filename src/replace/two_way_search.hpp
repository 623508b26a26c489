// SPDX-License-Identifier: MIT
#pragma once

// Crochemore and Perrin's Two-Way search, for find words whose candidates
// keep failing late (`aaaa...ab` in a run of `a`), where comparing each
// candidate from its start would take time of the text's length times the
// word's. It takes time linear in the text and no memory: the word is cut at
// a critical position into a left and a right part; at each window the right
// part is compared from left to right, and a mismatch there moves the window
// past the units compared, while a mismatch in the left part (compared right
// to left) moves it by the word's period. A word that repeats with that
// period remembers how much of its right part the last window already
// matched.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/match.hpp"
#include "text/unit.hpp"

namespace corvale::replacement {

struct two_way_factorization {
    std::size_t critical = 0;  // where the right part begins
    std::size_t period = 1;    // of the word, when `periodic`
    bool periodic = false;     // the left part repeats one period on
};

namespace two_way_detail {

// The start of the word's maximal suffix, by unit value or (when `reversed`)
// by the reversed order, and that suffix's period.
constexpr std::size_t maximal_suffix(std::u16string_view word, bool reversed, std::size_t& period) noexcept
{
    std::size_t suffix = SIZE_MAX;  // one before the suffix's first unit: -1 wraps to the start
    std::size_t j = 0;
    std::size_t k = 1;
    period = 1;
    while (j + k < word.size()) {
        const unit a = word[j + k];
        const unit b = word[suffix + k];
        if (reversed ? b < a : a < b) {
            j += k;
            k = 1;
            period = j - suffix;
        } else if (a == b) {
            if (k != period) {
                ++k;
            } else {
                j += period;
                k = 1;
            }
        } else {
            suffix = j++;
            k = period = 1;
        }
    }
    return suffix + 1;
}

}  // namespace two_way_detail

// The later of the two maximal suffixes is a critical position.
constexpr two_way_factorization factorize(std::u16string_view word) noexcept
{
    std::size_t period = 1;
    std::size_t reversed_period = 1;
    const std::size_t by_value = two_way_detail::maximal_suffix(word, false, period);
    const std::size_t by_reversed = two_way_detail::maximal_suffix(word, true, reversed_period);
    two_way_factorization f;
    if (by_reversed < by_value) {
        f.critical = by_value;
    } else {
        f.critical = by_reversed;
        period = reversed_period;
    }
    f.period = period;
    f.periodic = f.critical + period <= word.size() &&
                 word.substr(0, f.critical) == word.substr(period, f.critical);
    return f;
}

struct two_way_result {
    std::size_t at;  // the occurrence, or the NUL's position
    bool found;
};

// The first unit at or after `from` that is `key` or the NUL, where text[from]
// is the text's (or its NUL): a vector search, or one unit at a time.
using unit_finder = std::size_t (*)(const unit* text, std::size_t from, unit key) noexcept;

// The first occurrence of `word` (not empty) at or after `from` in a
// NUL-terminated text, or the NUL. An occurrence before `pass_over_until`
// that is not a whole word is passed over, and the search resumes after it.
// Units are read in order up to a window's end before the window is
// compared, so that nothing past the NUL is read. Most windows fail at the
// right part's first unit and move on by one: `find_unit` moves past all of
// them at once.
inline two_way_result two_way_search(const unit* text, std::size_t from, std::u16string_view word,
                                     const two_way_factorization& f, std::size_t pass_over_until,
                                     unit_finder find_unit) noexcept
{
    const std::size_t n = word.size();
    std::size_t known = from;  // the units before it are the text's
    const auto in_text_before = [&](std::size_t end) {
        for (; known < end; ++known)
            if (text[known] == nul) return false;
        return true;
    };
    // The next window at or after j whose right part's first unit matches,
    // or none (SIZE_MAX) when the text ends first.
    const auto next_window = [&](std::size_t j) -> std::size_t {  // SIZE_MAX need not be a size_t (wasm32)
        if (!in_text_before(j + f.critical)) return SIZE_MAX;
        const std::size_t key_at = find_unit(text, j + f.critical, word[f.critical]);
        if (text[key_at] == nul) {
            known = key_at;
            return SIZE_MAX;
        }
        if (known <= key_at) known = key_at + 1;
        j = key_at - f.critical;
        return in_text_before(j + n) ? j : SIZE_MAX;
    };
    const auto counts = [&](std::size_t j) {
        return j >= pass_over_until || (left_boundary(text, j) && right_boundary(text, j, n));
    };

    std::size_t j = from;
    if (f.periodic) {
        std::size_t memory = 0;  // units at the window's start known to match
        while (true) {
            if (memory == 0) {
                j = next_window(j);
                if (j == SIZE_MAX) break;
            } else if (!in_text_before(j + n)) {
                break;
            }
            std::size_t i = f.critical > memory ? f.critical : memory;
            while (i < n && word[i] == text[j + i]) ++i;
            if (i < n) {
                j += i - f.critical + 1;
                memory = 0;
                continue;
            }
            i = f.critical;
            while (i > memory && word[i - 1] == text[j + i - 1]) --i;
            if (i > memory) {
                j += f.period;
                memory = n - f.period;
            } else if (counts(j)) {
                return {j, true};
            } else {
                j += n;
                memory = 0;
            }
        }
    } else {
        // The two parts differ: any mismatch in the left part moves the window
        // past the longer one.
        const std::size_t shift = (f.critical > n - f.critical ? f.critical : n - f.critical) + 1;
        while (true) {
            j = next_window(j);
            if (j == SIZE_MAX) break;
            std::size_t i = f.critical + 1;
            while (i < n && word[i] == text[j + i]) ++i;
            if (i < n) {
                j += i - f.critical + 1;
                continue;
            }
            i = f.critical;
            while (i > 0 && word[i - 1] == text[j + i - 1]) --i;
            if (i > 0) {
                j += shift;
            } else if (counts(j)) {
                return {j, true};
            } else {
                j += n;
            }
        }
    }
    return {known, false};
}

}  // namespace corvale::replacement
