// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "frame/memory.hpp"
#include "frame/result_list.hpp"
#include "text/fold.hpp"
#include "text/unit.hpp"

namespace corvale {

// The steps every scanner call takes around its own walk. A walk receives the
// text as the host passed it (never empty), folds each unit as it reads it,
// and returns false when the list could not grow. A scan therefore needs no
// memory beyond the result list. Any failure to obtain memory gives a null
// pointer: an empty list would report the failure as a text without
// procedures.
template <class Walk>
const std::int32_t* run_scan(result_list& results, const unit* text, Walk walk) noexcept
{
    results.clear();
    if (!results.append(0)) return nullptr;
    if (text[0] != nul && !walk(text, results)) return nullptr;
    results.data()[0] = static_cast<std::int32_t>(results.size() - 1);
    return results.data();
}

// The same steps for a reference walk, which reads a folded working copy of
// the text; the copy is released before returning.
template <class Walk>
const std::int32_t* run_scan_on_folded_copy(result_list& results, const unit* text, Walk walk) noexcept
{
    unit* folded = fold_copy(text);
    if (folded == nullptr) return nullptr;
    const std::int32_t* answer =
        run_scan(results, folded, [&](const unit* copy, result_list& list) { return walk(copy, list); });
    release(folded);
    return answer;
}

}  // namespace corvale
