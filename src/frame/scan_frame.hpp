#pragma once

#include <cstdint>

#include "frame/memory.hpp"
#include "frame/result_list.hpp"
#include "text/fold.hpp"
#include "text/unit.hpp"

namespace corvale {

// The steps every scanner call takes around its own walk. A walk receives the
// folded copy (never empty) and the list, and returns false when the list
// could not grow. Any failure to obtain memory gives a null pointer: an empty
// list would report the failure as a text without procedures.
template <class Walk>
const std::int32_t* run_scan(result_list& results, const unit* text, Walk walk) noexcept
{
    results.clear();
    if (!results.append(0)) return nullptr;

    unit* folded = fold_copy(text);
    if (folded == nullptr) return nullptr;
    const bool complete = folded[0] == nul || walk(folded, results);
    release(folded);
    if (!complete) return nullptr;

    results.data()[0] = static_cast<std::int32_t>(results.size() - 1);
    return results.data();
}

}  // namespace corvale
