// SPDX-License-Identifier: MIT
#pragma once

#include "simd/instruction_sets.hpp"
#include "text/unit.hpp"

namespace corvale::replacement {

// A new text, from the library's allocator, in which every whole-word
// occurrence of `find` in `text` is replaced by `with`; null when memory
// cannot be obtained. An empty `find` gives a copy of the text.
unit* replace_whole_words(const unit* text, const unit* find, const unit* with) noexcept;

// The same, searching with a given instruction set (the portable one when
// the processor lacks it): for tests and benchmarks.
unit* replace_whole_words_with(const unit* text, const unit* find, const unit* with,
                               instruction_set set) noexcept;

namespace reference {

// The same answers, each occurrence found by a plain substring search.
unit* replace_whole_words(const unit* text, const unit* find, const unit* with) noexcept;

}  // namespace reference

}  // namespace corvale::replacement
