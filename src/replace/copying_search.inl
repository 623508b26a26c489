// SPDX-License-Identifier: MIT
// The vector search and copy for one instruction set: included once per
// set in the set's file (sse2.hpp, avx2.hpp, wasm_simd128.hpp, ...), inside
// a namespace of its own within corvale::replacement, with
// CORVALE_SEARCH_TARGET naming the function attribute that enables the set
// and `vector` the set's vector operations (see copying_search.cpp).

inline constexpr std::size_t block_units = vector::lanes / 2;
inline constexpr std::size_t block_bytes = block_units * sizeof(unit);
// Blocks read per round: the round's candidates are tested together, with
// one branch, and only a round that has some is looked at lane by lane.
inline constexpr std::size_t round_blocks = 4;
inline constexpr std::size_t round_units = round_blocks * block_units;
// Blocks read per round where nothing is copied (see lean_round).
inline constexpr std::size_t lean_blocks = 2 * round_blocks;
inline constexpr std::size_t lean_units = lean_blocks * block_units;

// The lanes of block k of a round where `firsts`' unit stands and, with
// `Pairs`, `seconds`' unit `apart` units after it (the caller has made sure
// that the blocks holding those are the text's; `paired` is the round's
// start plus `apart`).
template <bool Pairs>
CORVALE_SEARCH_TARGET inline vector::type candidates(const unit* round, const unit* paired, std::size_t k,
                                                     vector::type firsts, vector::type seconds)
{
    const vector::type hits = vector::eq_units(vector::load_block(round + k * block_units), firsts);
    if constexpr (Pairs)
        return vector::bit_and(hits, vector::eq_units(vector::load_units(paired + k * block_units), seconds));
    return hits;
}

// The lanes of the round where candidates stand, a bit each.
template <bool Pairs>
CORVALE_SEARCH_TARGET inline std::uint64_t round_lanes(const unit* round, const unit* paired, vector::type firsts,
                                                       vector::type seconds)
{
    std::uint64_t found = 0;
    for (std::size_t k = 0; k < round_blocks; k += 2) {
        const vector::type low = candidates<Pairs>(round, paired, k, firsts, seconds);
        const vector::type high = candidates<Pairs>(round, paired, k + 1, firsts, seconds);
        found |= std::uint64_t{vector::mask(vector::pack(low, high))} << (k * block_units);
    }
    return found;
}

// Bit i set where byte i of two packed blocks is an ASCII word unit: looked
// up by nibbles where the set has a byte shuffle, compared with each range
// where it has not (derived/ascii_word_units.hpp).
template <class V = vector>
CORVALE_SEARCH_TARGET inline std::uint32_t word_lanes(typename V::type bytes)
{
    if constexpr (V::has_byte_shuffle) {
        const typename V::type low = V::look_up(V::table(ascii_word_unit_nibbles.low), V::low_nibbles(bytes));
        const typename V::type high = V::look_up(V::table(ascii_word_unit_nibbles.high), V::high_nibbles(bytes));
        // Only the vector's own lanes: with fewer than 32, `~` sets the bits above them.
        constexpr std::uint32_t lanes = V::lanes < 32 ? (std::uint32_t{1} << V::lanes) - 1 : ~std::uint32_t{0};
        return ~V::mask(V::eq(V::bit_and(low, high), V::zero())) & lanes;
    } else {
        typename V::type in = V::zero();
        for (std::size_t r = 0; r < ascii_word_unit_ranges.count; ++r) {
            const unit_range range = ascii_word_unit_ranges.ranges[r];
            in = V::bit_or(in, V::in_range(bytes, static_cast<char>(range.first), static_cast<char>(range.last)));
        }
        return V::mask(in);
    }
}

// The lanes of the round at p whose candidate of `length` units (at least
// one) has an ASCII word unit right before or right after it, so that it is
// no whole word. The round and the block after it hold no NUL. A candidate
// whose unit after it lies further on is dropped only by its unit before.
//
// For example, a round beginning `x(e) e_`, length 1 (lanes 0 to 6; the
// unit before the round is a space):
//
//   units           x  (  e  )     e  _
//   words           1  0  1  0  0  1  1
//   words << 1      0  1  0  1  0  0  1    (the unit before: 0)
//   words >> 1      0  1  0  0  1  1  .
//   beside_words    0  1  0  1  1  1  1
//
// leaves of the two candidates (lanes 2 and 5) the one at lane 2, `(e)`.
CORVALE_SEARCH_TARGET CORVALE_READS_WHOLE_BLOCKS inline std::uint64_t beside_words(const unit* text, std::size_t p,
                                                                                   std::size_t length)
{
    const unit* round = text + p;
    std::uint64_t words = 0;
    for (std::size_t k = 0; k < round_blocks; k += 2) {
        const vector::type bytes =
            vector::pack(vector::load_block(round + k * block_units), vector::load_block(round + (k + 1) * block_units));
        words |= std::uint64_t{word_lanes(bytes)} << (k * block_units);
    }
    std::uint64_t beside = words << 1 | std::uint64_t{p > 0 && is_ascii_word_unit(text[p - 1])};
    if (length < round_units) beside |= words >> length;
    if (length <= block_units) {
        const vector::type next = vector::pack(vector::load_block(round + round_units), vector::zero());
        beside |= std::uint64_t{word_lanes(next)} << (round_units - length);
    }
    return beside;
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

// The Two-Way search's unit_finder: up to an aligned block one unit at a
// time, then a block at a time, the last block read the NUL's.
CORVALE_SEARCH_TARGET CORVALE_READS_WHOLE_BLOCKS inline std::size_t vector_unit_or_nul(const unit* text,
                                                                                      std::size_t from,
                                                                                      unit key) noexcept
{
    std::size_t p = from;
    for (; reinterpret_cast<std::uintptr_t>(text + p) % block_bytes != 0; ++p)
        if (text[p] == key || text[p] == nul) return p;
    const vector::type keys = vector::splat_unit(key);
    const vector::type nuls = vector::zero();
    for (;; p += block_units) {
        const vector::type block = vector::load_block(text + p);
        const std::uint32_t lanes =
            vector::mask(vector::bit_or(vector::eq_units(block, keys), vector::eq_units(block, nuls)));
        if (lanes != 0) {
            vector::leave();
            return p + static_cast<std::size_t>(std::countr_zero(lanes)) / sizeof(unit);
        }
    }
}

// Past the copy room and the passing over, nothing is stored and no
// candidate dropped: rounds of twice the blocks, with nothing but a branch a
// block for its NUL and one a round for its candidates (the blocks stay in
// registers, which no store can alias). The first round from `round` on
// whose blocks after its first hold a NUL or whose blocks hold a candidate;
// its first block has been read.
template <bool Pairs>
CORVALE_SEARCH_TARGET CORVALE_READS_WHOLE_BLOCKS inline const unit* lean_round(const unit* round, std::size_t apart,
                                                                              vector::type firsts,
                                                                              vector::type seconds) noexcept
{
    for (;; round += lean_units) {
        if (!hold_no_nul(round + block_units, std::make_index_sequence<lean_blocks>{})) return round;
        vector::type any = vector::zero();
        for (std::size_t k = 0; k < lean_blocks; ++k)
            any = vector::bit_or(any, candidates<Pairs>(round, round + apart, k, firsts, seconds));
        if (vector::any(any)) return round;
    }
}

// The search's answer at the first of the candidates in `found` (lanes from
// p on) that ends it, if one does.
CORVALE_SEARCH_TARGET inline std::optional<search_and_copy> first_ending(const unit* text, std::size_t p,
                                                                         std::uint64_t found,
                                                                         candidate_checks& checks,
                                                                         std::size_t copied) noexcept
{
    for (; found != 0; found &= found - 1) {
        const std::size_t at = p + static_cast<std::size_t>(std::countr_zero(found));
        switch (checks.at(text, at)) {
        case verdict::occurrence: return search_and_copy{at, true, copied};
        case verdict::hand_over: return checks.handed_over(text, at, copied, vector_unit_or_nul);
        case verdict::none: break;
        }
    }
    return std::nullopt;
}

// Up to an aligned block one unit at a time; then rounds of blocks. Each
// block is read only when the blocks before it hold no NUL, so that none
// lies wholly past the text; a round's candidates are looked for once the
// block after the round has been read too, so that the units compared
// besides the first (at most a block further on) are the text's. A round
// that meets the NUL is finished one unit at a time. Built twice, for words
// of one unit and for longer ones, so that the loop tests neither.
template <bool Pairs>
CORVALE_SEARCH_TARGET CORVALE_READS_WHOLE_BLOCKS inline search_and_copy search_blocks(
    const unit* text, std::size_t from, const search_word& find, unit* copy_to, std::size_t copy_limit) noexcept
{
    candidate_checks checks(find, from, copy_limit);
    std::size_t copied = 0;
    std::size_t p = from;
    for (; reinterpret_cast<std::uintptr_t>(text + p) % block_bytes != 0; ++p) {
        if (text[p] == nul) return {p, false, copied};
        switch (checks.at(text, p)) {
        case verdict::occurrence: return {p, true, copied};
        case verdict::hand_over: return checks.handed_over(text, p, copied, vector_unit_or_nul);
        case verdict::none: break;
        }
        if (copied < copy_limit) copy_to[copied++] = text[p];
    }
    // Candidates pair the first unit with the last (or the one a block on,
    // in a longer word): rarer together than the first two. An empty find
    // matches nowhere: the NUL paired with itself, which no round holds.
    const std::size_t length = find.units.size();
    const std::size_t apart = length > 1 ? std::min(length - 1, block_units) : 0;
    const vector::type firsts = vector::splat_unit(length == 0 ? nul : find.units[0]);
    const vector::type seconds = vector::splat_unit(length == 0 ? nul : find.units[apart]);
    const vector::type none = vector::zero();
    if (holds_nul(text + p))
        return one_at_a_time(text, from, p, checks, copy_to, copy_limit, copied, vector_unit_or_nul);
    // Rounds are copied while every unit before them has been and the room lasts.
    const std::size_t copy_end = copied == p - from ? from + copy_limit : 0;
    // From where neither can happen on, the lean rounds take over.
    const std::size_t lean_from = std::max(copy_end, checks.pass_over_until());
    for (; p < lean_from; p += round_units) {
        const unit* round = text + p;
        const unit* paired = round + apart;
        // The round's first block was read by the round before (or above).
        if (!hold_no_nul(round + block_units, std::make_index_sequence<round_blocks>{}))
            return one_at_a_time(text, from, p, checks, copy_to, copy_limit, copied, vector_unit_or_nul);
        vector::type any = none;
        for (std::size_t k = 0; k < round_blocks; ++k)
            any = vector::bit_or(any, candidates<Pairs>(round, paired, k, firsts, seconds));
        // The blocks are read again rather than kept: they are in the
        // nearest cache, and keeping them would cost registers.
        if (p + round_units <= copy_end) {
            for (std::size_t k = 0; k < round_blocks; ++k)
                vector::store_units(copy_to + copied + k * block_units, vector::load_block(round + k * block_units));
            copied += round_units;
        }
        if (!vector::any(any)) continue;
        std::uint64_t found = round_lanes<Pairs>(round, paired, firsts, seconds);
        // Candidates beside a word unit are dropped where they may be passed over.
        if (p < checks.pass_over_until()) {
            const std::size_t passed = checks.pass_over_until() - p;
            const std::uint64_t lanes = passed >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << passed) - 1;
            found &= ~(beside_words(text, p, length) & lanes);
        }
        if (const auto ending = first_ending(text, p, found, checks, copied)) return *ending;
    }
    for (;; p += lean_units) {
        const unit* round = lean_round<Pairs>(text + p, apart, firsts, seconds);
        p = static_cast<std::size_t>(round - text);
        // Which of the two stopped it, read again: rare.
        if (!hold_no_nul(round + block_units, std::make_index_sequence<lean_blocks>{})) break;
        for (std::size_t half = 0; half < lean_units; half += round_units) {
            const std::uint64_t found = round_lanes<Pairs>(round + half, round + half + apart, firsts, seconds);
            if (const auto ending = first_ending(text, p + half, found, checks, copied)) return *ending;
        }
    }
    return one_at_a_time(text, from, p, checks, copy_to, copy_limit, copied, vector_unit_or_nul);
}

// The search, returning with the vector registers' upper halves clear
// whichever way it ends, in every build (see vector::leave). The few units
// of its scalar tail do not pay for them enough to clear them twice.
CORVALE_SEARCH_TARGET inline search_and_copy vector_search(const unit* text, std::size_t from,
                                                           const search_word& find, unit* copy_to,
                                                           std::size_t copy_limit) noexcept
{
    const search_and_copy found = find.units.size() == 1 ? search_blocks<false>(text, from, find, copy_to, copy_limit)
                                                         : search_blocks<true>(text, from, find, copy_to, copy_limit);
    vector::leave();
    return found;
}

// A round of blocks a step, the stores at aligned addresses (a store split
// across cache lines costs more than such a load); the last few units one at
// a time.
CORVALE_SEARCH_TARGET inline void vector_copy(unit* to, const unit* from, std::size_t count) noexcept
{
    std::size_t i = 0;
    for (; i < count && reinterpret_cast<std::uintptr_t>(to + i) % block_bytes != 0; ++i) to[i] = from[i];
    for (; count - i >= round_units; i += round_units)
        for (std::size_t k = 0; k < round_blocks; ++k)
            vector::store_units(to + i + k * block_units, vector::load_units(from + i + k * block_units));
    for (; count - i >= block_units; i += block_units)
        vector::store_units(to + i, vector::load_units(from + i));
    for (; i < count; ++i) to[i] = from[i];
    vector::leave();
}

// The set's search and copy, as its registry entry names them.
struct search {
    static constexpr auto find_copying = &vector_search;
    static constexpr auto copy = &vector_copy;
};
