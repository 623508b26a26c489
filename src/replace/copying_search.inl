// The vector search for one x86 instruction set: included once per set (see
// copying_search.cpp), inside that set's namespace, with
// CORVALE_SEARCH_TARGET naming the function attribute that enables the set
// and `vector` the set's vector operations (unit_skip_x86.hpp).

inline constexpr std::size_t block_units = vector::lanes / 2;
inline constexpr std::size_t block_bytes = block_units * sizeof(unit);

// Lanes of the two blocks at `at` (`low` and `high`) where `firsts`' unit
// stands, and, unless `pairs` is false, `seconds`' unit right after it.
CORVALE_SEARCH_TARGET inline std::uint32_t candidates(const unit* at, vector::type low, vector::type high,
                                                      vector::type firsts, vector::type seconds, bool pairs)
{
    vector::type low_hits = vector::eq_units(low, firsts);
    vector::type high_hits = vector::eq_units(high, firsts);
    if (pairs) {
        low_hits = vector::bit_and(low_hits, vector::eq_units(vector::load_units(at + 1), seconds));
        high_hits = vector::bit_and(high_hits, vector::eq_units(vector::load_units(at + block_units + 1), seconds));
    }
    return vector::mask(vector::pack(low_hits, high_hits));
}

// Up to an aligned block one unit at a time; then two blocks a round, the
// second read only when the first holds no NUL, so that the second units
// (one unit further on, read unaligned) are the text's too. A round with a
// NUL is finished one unit at a time.
CORVALE_SEARCH_TARGET CORVALE_READS_WHOLE_BLOCKS inline search_and_copy search_blocks(
    const unit* text, std::size_t from, std::u16string_view find, unit* copy_to, std::size_t copy_limit) noexcept
{
    std::size_t copied = 0;
    std::size_t p = from;
    for (; reinterpret_cast<std::uintptr_t>(text + p) % block_bytes != 0; ++p) {
        if (text[p] == nul) return {p, false, copied};
        if (occurs_at(text, p, find)) return {p, true, copied};
        if (copied < copy_limit) copy_to[copied++] = text[p];
    }
    const vector::type firsts = vector::splat_unit(find.empty() ? nul : find[0]);
    const vector::type seconds = vector::splat_unit(find.size() > 1 ? find[1] : nul);
    const bool pairs = find.size() > 1;
    for (;; p += 2 * block_units) {
        const vector::type low = vector::load_block(text + p);
        if (vector::holds_nul(low, 0)) break;
        const vector::type high = vector::load_block(text + p + block_units);
        if (vector::holds_nul(high, 0)) break;
        if (copied == p - from && copied + 2 * block_units <= copy_limit) {
            vector::store_units(copy_to + copied, low);
            vector::store_units(copy_to + copied + block_units, high);
            copied += 2 * block_units;
        }
        if (find.empty()) continue;
        for (std::uint32_t found = candidates(text + p, low, high, firsts, seconds, pairs); found != 0;
             found &= found - 1) {
            const std::size_t at = p + static_cast<std::size_t>(std::countr_zero(found));
            if (token_matches(text, at, find.data(), find.size())) return {at, true, copied};
        }
    }
    return one_at_a_time(text, from, p, find, copy_to, copy_limit, copied);
}

// The search, returning with the vector registers' upper halves clear
// whichever way it ends, in every build (see vector::leave). The few units
// of its scalar tail do not pay for them enough to clear them twice.
CORVALE_SEARCH_TARGET inline search_and_copy vector_search(const unit* text, std::size_t from,
                                                           std::u16string_view find, unit* copy_to,
                                                           std::size_t copy_limit) noexcept
{
    const search_and_copy found = search_blocks(text, from, find, copy_to, copy_limit);
    vector::leave();
    return found;
}
