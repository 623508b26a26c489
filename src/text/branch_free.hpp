#pragma once

#include <type_traits>

namespace corvale {

// `when ? chosen : otherwise`, computed from masks. Compilers turn a
// conditional expression back into a branch where they judge that it pays,
// which costs dearly where the text decides the condition and a processor
// often guesses it wrong.
template <class Integer>
constexpr Integer select_without_branch(bool when, Integer chosen, Integer otherwise) noexcept
{
    static_assert(std::is_integral_v<Integer> && sizeof(Integer) >= sizeof(int), "no promotion to int on the way");
    using bits = std::make_unsigned_t<Integer>;
    const bits take = bits{0} - static_cast<bits>(when);
    return static_cast<Integer>((static_cast<bits>(chosen) & take) | (static_cast<bits>(otherwise) & ~take));
}

}  // namespace corvale
