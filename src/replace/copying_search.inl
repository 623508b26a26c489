// The vector search for one instruction set: included once per set (see
// copying_search.cpp), inside that set's namespace, with
// CORVALE_SEARCH_TARGET naming the function attribute that enables the set
// and `vector` the set's vector operations (sse2.hpp, avx2.hpp, wasm_simd128.hpp).

inline constexpr std::size_t block_units = vector::lanes / 2;
inline constexpr std::size_t block_bytes = block_units * sizeof(unit);
// Blocks read per round: the round's candidates are tested together, with
// one branch, and only a round that has some is looked at lane by lane.
inline constexpr std::size_t round_blocks = 4;
inline constexpr std::size_t round_units = round_blocks * block_units;

// The lanes of a block where `firsts`' unit stands and, unless `pairs` is
// false, `seconds`' unit `apart` units after it (the caller has made sure
// that the blocks holding those are the text's).
CORVALE_SEARCH_TARGET inline vector::type candidates(const unit* at, vector::type block, vector::type firsts,
                                                     vector::type seconds, bool pairs, std::size_t apart)
{
    const vector::type hits = vector::eq_units(block, firsts);
    return pairs ? vector::bit_and(hits, vector::eq_units(vector::load_units(at + apart), seconds)) : hits;
}

// (Through the lane mask: a memory checker then sees the answer as known
// when the units after the NUL are not.)
CORVALE_SEARCH_TARGET CORVALE_READS_WHOLE_BLOCKS inline bool holds_nul(const unit* block)
{
    return vector::mask(vector::eq_units(vector::load_block(block), vector::zero())) != 0;
}

// Whether the blocks K from `first` on hold no NUL, read in order and only
// while the ones before hold none.
template <std::size_t... K>
CORVALE_SEARCH_TARGET CORVALE_READS_WHOLE_BLOCKS inline bool hold_no_nul(const unit* first, std::index_sequence<K...>)
{
    return (!holds_nul(first + K * block_units) && ...);
}

// Up to an aligned block one unit at a time; then rounds of blocks. Each
// block is read only when the blocks before it hold no NUL, so that none
// lies wholly past the text; a round's candidates are looked for once the
// block after the round has been read too, so that the units compared
// besides the first (at most a block further on) are the text's. A round
// that meets the NUL is finished one unit at a time.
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
    // Candidates pair the first unit with the last (or the one a block on,
    // in a longer word): rarer together than the first two. An empty find
    // matches nowhere: the NUL paired with itself, which no round holds.
    const bool pairs = find.size() != 1;
    const std::size_t apart = find.size() > 1 ? std::min(find.size() - 1, block_units) : 0;
    const vector::type firsts = vector::splat_unit(find.empty() ? nul : find[0]);
    const vector::type seconds = vector::splat_unit(find.empty() ? nul : find[apart]);
    const vector::type none = vector::zero();
    if (holds_nul(text + p)) return one_at_a_time(text, from, p, find, copy_to, copy_limit, copied);
    for (;; p += round_units) {
        const unit* round = text + p;
        // The round's first block was read by the round before (or above).
        if (!hold_no_nul(round + block_units, std::make_index_sequence<round_blocks>{})) break;
        vector::type any = none;
        for (std::size_t k = 0; k < round_blocks; ++k) {
            const unit* at = round + k * block_units;
            any = vector::bit_or(any, candidates(at, vector::load_block(at), firsts, seconds, pairs, apart));
        }
        // The blocks are read again rather than kept: they are in the
        // nearest cache, and keeping them would cost registers.
        if (copied == p - from && copied + round_units <= copy_limit) {
            for (std::size_t k = 0; k < round_blocks; ++k)
                vector::store_units(copy_to + copied + k * block_units, vector::load_block(round + k * block_units));
            copied += round_units;
        }
        if (!vector::any(any)) continue;
        std::uint64_t found = 0;
        for (std::size_t k = 0; k < round_blocks; k += 2) {
            const unit* at = round + k * block_units;
            const vector::type low = candidates(at, vector::load_block(at), firsts, seconds, pairs, apart);
            const vector::type high = candidates(at + block_units, vector::load_block(at + block_units), firsts,
                                                 seconds, pairs, apart);
            found |= std::uint64_t{vector::mask(vector::pack(low, high))} << (k * block_units);
        }
        for (; found != 0; found &= found - 1) {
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
