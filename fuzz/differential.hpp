// SPDX-License-Identifier: MIT
#pragma once

// The body shared by the differential targets: each text cut from the input
// goes through the reference walk (every row tried at every unit of a folded
// copy) and through the fast walk with every instruction set this processor
// has, once where the input put it and once moved so that it begins at
// another position of the skippers' aligned groups. Any difference is a
// finding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frame/memory.hpp"
#include "frame/result_list.hpp"
#include "frame/scan_frame.hpp"
#include "fuzz_input.hpp"
#include "simd/instruction_sets.hpp"
#include "text/unit.hpp"

namespace corvale_fuzz {

// Every set the registry holds that this build carries and the processor
// runs.
inline std::span<const corvale::instruction_set> sets_to_compare()
{
    return corvale::supported_instruction_sets();
}

// `text`'s units copied to `lane` units past a 128-byte boundary (a group).
class placed_text {
public:
    placed_text(const std::u16string& text, std::size_t lane) : storage_(text.size() + 128)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
        const std::uintptr_t aligned = (address + 127) & ~std::uintptr_t{127};
        start_ = storage_.data() + (aligned - address) / sizeof(corvale::unit) + lane;
        std::copy(text.begin(), text.end(), start_);
        start_[text.size()] = corvale::nul;
    }

    const corvale::unit* get() const { return start_; }

private:
    std::vector<corvale::unit> storage_;
    corvale::unit* start_;
};

using reference_walk = bool (*)(const corvale::unit* folded, corvale::result_list& results) noexcept;
using fast_walk = bool (*)(const corvale::unit* text, corvale::result_list& results,
                           corvale::instruction_set set) noexcept;

inline std::vector<std::int32_t> lines_of(const std::int32_t* answer)
{
    require(answer != nullptr, "a scan returned null with memory to spare");
    return std::vector<std::int32_t>(answer + 1, answer + 1 + answer[0]);
}

inline void compare_walks(const corvale::unit* text, reference_walk reference, fast_walk fast)
{
    corvale::result_list list;
    const std::vector<std::int32_t> expected = lines_of(corvale::run_scan_on_folded_copy(list, text, reference));
    for (const corvale::instruction_set set : sets_to_compare()) {
        const std::vector<std::int32_t> found = lines_of(corvale::run_scan(
            list, text, [set, fast](const corvale::unit* t, corvale::result_list& r) { return fast(t, r, set); }));
        require(found == expected, "the fast walk differs from the reference walk");
    }
}

inline int differential_scanner(reference_walk reference, fast_walk fast, const std::uint8_t* data,
                                std::size_t size)
{
    for (const std::u16string& text : texts_from(data, size)) {
        compare_walks(reinterpret_cast<const corvale::unit*>(text.c_str()), reference, fast);
        const placed_text moved(text, (text.size() * 7 + size) % 64);
        compare_walks(moved.get(), reference, fast);
    }
    return 0;
}

}  // namespace corvale_fuzz
