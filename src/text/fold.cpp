// SPDX-License-Identifier: MIT
#include "text/fold.hpp"

#include "frame/memory.hpp"

namespace corvale {

unit* fold_copy(const unit* text) noexcept
{
    std::size_t length = 0;
    while (text[length] != nul) ++length;
    // Keeps (length + 1) * sizeof(unit) from wrapping round to a small allocation.
    if (length >= SIZE_MAX / sizeof(unit)) return nullptr;

    auto* copy = static_cast<unit*>(allocate((length + 1) * sizeof(unit)));
    if (copy == nullptr) return nullptr;
    // Runs up to and including length, so the terminator is copied too.
    for (std::size_t i = 0; i <= length; ++i) copy[i] = fold(text[i]);
    return copy;
}

}  // namespace corvale
