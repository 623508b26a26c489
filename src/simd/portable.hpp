// SPDX-License-Identifier: MIT
#pragma once

// The portable set: one unit at a time, on any processor, and wherever a
// text's units are not aligned. Every other set extends it.

#include <string_view>

#include "frame/result_list.hpp"
#include "replace/candidate_checks.hpp"
#include "simd/skippers.hpp"
#include "text/unit.hpp"

namespace corvale {

// A registry entry (see instruction_set_registry.hpp).
struct portable_set {
    static constexpr std::string_view name = "portable";
    static constexpr std::string_view identifier = "portable";
    using narrower = void;  // the narrowest
    static constexpr bool built = true;
    static bool supported() noexcept { return true; }

    template <class Walk, const auto& Stops>
    static bool walk(const unit* text, result_list& results) noexcept
    {
        return Walk::template run<scalar_skipper<Stops>>(text, results);
    }

    using search = replacement::portable_search;
};

}  // namespace corvale
