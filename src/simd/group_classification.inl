// SPDX-License-Identifier: MIT
// Classification of aligned groups of 64 units for one vector instruction set.
// Included once per set (in sse2.hpp, avx2.hpp, avx512.hpp and wasm_simd128.hpp), inside that set's namespace,
// with CORVALE_GROUP_TARGET naming the function attribute that enables the
// set and `vector` the set's few vector operations. Every function here
// carries the attribute, since it calls functions that do (and so there are
// no lambdas here: they would not inherit it).

using vec = vector::type;

// Packed vectors per group, and units per loaded block (half a packed vector).
inline constexpr std::size_t packed_count = group_units / vector::lanes;
inline constexpr std::size_t block_units = vector::lanes / 2;
inline constexpr std::size_t block_count = group_units / block_units;

struct loaded_group {
    vec packed[packed_count];
};

// Loads the group at `group` from lane `first` on, packed to bytes. Blocks
// wholly before `first` are not read (they hold no unit of the text) and
// come out as zeros; a block is read only when the blocks before it hold no
// NUL from `first` on, and those after are zeros too. `ended` tells whether
// a block read holds a NUL from `first` on.
CORVALE_GROUP_TARGET CORVALE_READS_WHOLE_BLOCKS inline loaded_group load_group(const unit* group, std::size_t first,
                                                                              bool& ended)
{
    vec blocks[block_count];
    ended = false;
    for (std::size_t b = 0; b < block_count; ++b) {
        const std::size_t block_first = b * block_units;
        if (ended || first >= block_first + block_units) {
            blocks[b] = vector::zero();
            continue;
        }
        blocks[b] = vector::load_block(group + block_first);
        ended = vector::holds_nul(blocks[b], first > block_first ? first - block_first : 0);
    }
    loaded_group loaded;
    for (std::size_t k = 0; k < packed_count; ++k) loaded.packed[k] = vector::pack(blocks[2 * k], blocks[2 * k + 1]);
    return loaded;
}

CORVALE_GROUP_TARGET CORVALE_READS_WHOLE_BLOCKS inline loaded_group load_group(const unit* group, std::size_t first)
{
    bool ended = false;
    return load_group(group, first, ended);
}

// A group's masks come from its vectors of lanes (one lane a byte, all ones
// or all zeros), which the set turns into a mask its own way: movemask on
// x86, a bitmask instruction on WebAssembly, pairwise adds on NEON. The
// loops below hand each vector over as it is made (vector::with_lanes) and
// take the mask at the end (vector::group_mask_of).

CORVALE_GROUP_TARGET inline std::uint64_t lf_lanes(const loaded_group& g)
{
    if constexpr (vector::compares_into_masks) {
        return vector::equal_lanes(g.packed[0], vector::splat(0x0A));
    } else {
        vector::group_mask_parts lfs{};
        for (std::size_t k = 0; k < packed_count; ++k)
            lfs = vector::with_lanes(lfs, k, vector::eq(g.packed[k], vector::splat(0x0A)));
        return vector::group_mask_of(lfs);
    }
}

// Lanes holding unit U as it stands in the text (a small letter: also its
// capital), from the packed bytes and the bytes with the letters folded.
template <unit U>
CORVALE_GROUP_TARGET inline vec holding(vec as_is, vec as_folded)
{
    if constexpr (is_small_ascii_letter(U))
        return vector::eq(as_folded, vector::splat(x86_detail::packed(U)));
    else if constexpr (U < 0x7F)
        return vector::eq(as_is, vector::splat(x86_detail::packed(U)));
    else
        return vector::non_ascii(as_is);
}

// What the comparing classification looks at in one packed vector.
struct lanes {
    vec bytes, folded;       // the units, and with the capitals folded
    vec next, folded_next;   // the units one lane on
    vec word_before;         // the unit one lane back is an ASCII word unit
    vec last;                // the lane whose next unit lies in the next group
};

template <const auto& Sets, std::size_t S, std::size_t R, std::size_t... K>
CORVALE_GROUP_TARGET inline vec next_fits(const lanes& l, std::index_sequence<K...>)
{
    vec fits = l.last;
    ((fits = vector::bit_or(fits, holding<Sets[S].rules[R].seconds[K]>(l.next, l.folded_next))), ...);
    return fits;
}

template <const auto& Sets, std::size_t S, std::size_t R>
CORVALE_GROUP_TARGET inline void add_rule(const lanes& l, vec& anywhere, vec& at_boundary)
{
    constexpr stop_rule rule = Sets[S].rules[R];
    vec hit = holding<rule.first>(l.bytes, l.folded);
    if constexpr (!rule.any_next)
        hit = vector::bit_and(hit, next_fits<Sets, S, R>(l, std::make_index_sequence<rule.second_count>{}));
    if constexpr (rule.needs_left_boundary)
        at_boundary = vector::bit_or(at_boundary, hit);
    else
        anywhere = vector::bit_or(anywhere, hit);
}

// Stops by comparing each rule's units, lane by lane.
template <const auto& Sets, std::size_t S, std::size_t... R>
CORVALE_GROUP_TARGET inline std::uint64_t compared_stops(const loaded_group& g, std::index_sequence<R...>)
{
    constexpr const stop_set& set = Sets[S];
    constexpr bool need_fold = x86_detail::any_rule(set, x86_detail::folds_first) ||
                               x86_detail::any_rule(set, x86_detail::bounded);
    constexpr bool need_next = x86_detail::any_rule(set, x86_detail::filtered);
    constexpr bool need_fold_next = x86_detail::any_rule(set, x86_detail::folds_second);
    constexpr bool need_word = x86_detail::any_rule(set, x86_detail::bounded);

    typename vector::group_mask_parts stops{};
    vec word_of_previous = vector::zero();  // the lane before the group may be a boundary
    for (std::size_t k = 0; k < packed_count; ++k) {
        lanes l{g.packed[k], g.packed[k], vector::zero(), vector::zero(), vector::zero(), vector::zero()};
        if constexpr (need_fold) l.folded = vector::fold(l.bytes);
        if constexpr (need_next) {
            l.next = vector::next_lanes(l.bytes, k + 1 < packed_count ? g.packed[k + 1] : vector::zero());
            if constexpr (need_fold_next) l.folded_next = vector::fold(l.next);
            if (k + 1 == packed_count) l.last = vector::last_lane();
        }
        if constexpr (need_word) {
            const vec word = vector::ascii_word(l.bytes, l.folded);
            l.word_before = vector::previous_lanes(word, word_of_previous);
            word_of_previous = word;
        }
        vec anywhere = vector::eq(l.bytes, vector::zero());  // the NUL
        vec at_boundary = vector::zero();
        (add_rule<Sets, S, R>(l, anywhere, at_boundary), ...);
        if constexpr (need_word) anywhere = vector::bit_or(anywhere, vector::and_not(l.word_before, at_boundary));
        stops = vector::with_lanes(stops, k, anywhere);
    }
    return vector::group_mask_of(stops);
}

// The same for a vector that holds a whole group and compares into masks:
// each rule's units straight as the group's masks, a next unit as a mask
// shifted by one lane. (V is `vector`, as for looked_up_stops below.)
template <unit U, class V = vector>
CORVALE_GROUP_TARGET inline std::uint64_t lanes_holding(vec as_is, vec as_folded)
{
    if constexpr (is_small_ascii_letter(U))
        return V::equal_lanes(as_folded, V::splat(x86_detail::packed(U)));
    else if constexpr (U < 0x7F)
        return V::equal_lanes(as_is, V::splat(x86_detail::packed(U)));
    else
        return V::non_ascii_lanes(as_is);
}

template <const auto& Sets, std::size_t S, std::size_t R, class V, std::size_t... K>
CORVALE_GROUP_TARGET inline std::uint64_t rule_lanes(vec bytes, vec folded, std::index_sequence<K...>)
{
    constexpr stop_rule rule = Sets[S].rules[R];
    const std::uint64_t firsts = lanes_holding<rule.first, V>(bytes, folded);
    if constexpr (rule.any_next) {
        return firsts;
    } else {
        // The last lane's next unit lies in the next group: it may fit.
        const std::uint64_t seconds = (lanes_holding<rule.seconds[K], V>(bytes, folded) | ...);
        return firsts & (seconds >> 1 | std::uint64_t{1} << 63);
    }
}

template <const auto& Sets, std::size_t S, class V, std::size_t... R>
CORVALE_GROUP_TARGET inline std::uint64_t compared_stop_lanes(const loaded_group& g, std::index_sequence<R...>)
{
    constexpr const stop_set& set = Sets[S];
    const vec bytes = g.packed[0];
    const vec folded = V::fold(bytes);
    std::uint64_t anywhere = V::equal_lanes(bytes, V::zero());  // the NUL
    std::uint64_t at_boundary = 0;
    ((*(set.rules[R].needs_left_boundary ? &at_boundary : &anywhere) |=
      rule_lanes<Sets, S, R, V>(bytes, folded, std::make_index_sequence<set.rules[R].second_count>{})),
     ...);
    if constexpr (x86_detail::any_rule(set, x86_detail::bounded)) {
        // The lane before the group may be a boundary.
        const std::uint64_t words = V::ascii_word_lanes(bytes, folded);
        anywhere |= at_boundary & ~(words << 1);
    }
    return anywhere;
}

// A pair of nibble tables' answer for bytes whose nibbles are `low` and `high`.
template <class V = vector>
CORVALE_GROUP_TARGET inline typename V::type look_up_nibbles(typename V::type low_table, typename V::type high_table,
                                                             typename V::type low, typename V::type high)
{
    return V::bit_and(V::look_up(low_table, low), V::look_up(high_table, high));
}

// Stops by looking each byte's nibbles up in the set's tables (see
// nibble_tables.hpp): a few byte shuffles for the whole set.
// (V is `vector`; a parameter only so that the body is checked where used.)
template <const nibble_tables& T, class V = vector>
CORVALE_GROUP_TARGET inline std::uint64_t looked_up_stops(const loaded_group& g)
{
    using bytes_vec = typename V::type;
    const bytes_vec first_low = V::table(T.first_low);
    const bytes_vec first_high = V::table(T.first_high);
    const bytes_vec second_low = V::table(T.second_low);
    const bytes_vec second_high = V::table(T.second_high);
    const bytes_vec third_low = V::table(T.third_low);
    const bytes_vec third_high = V::table(T.third_high);
    const bytes_vec any_next = V::splat(static_cast<char>(T.any_next));
    const bytes_vec any_third = V::splat(static_cast<char>(T.any_third));
    const bytes_vec not_bounded = V::splat(static_cast<char>(~T.bounded));
    const bytes_vec not_word_ends = V::splat(static_cast<char>(~T.word_ends));
    const bytes_vec word_low = V::table(ascii_word_unit_nibbles.low);
    const bytes_vec word_high = V::table(ascii_word_unit_nibbles.high);

    // Each table is looked up on the group's own bytes, whose nibbles the
    // lookups share; the results for the next unit and the one after it are
    // those moved one and two lanes on.
    bytes_vec seconds[packed_count];
    bytes_vec thirds[packed_count];
    bytes_vec not_words[packed_count];  // the lanes holding no ASCII word unit, for the boundaries
    bytes_vec bits[packed_count];
    for (std::size_t k = 0; k < packed_count; ++k) {
        const bytes_vec low = V::low_nibbles(g.packed[k]);
        const bytes_vec high = V::high_nibbles(g.packed[k]);
        bits[k] = look_up_nibbles<V>(first_low, first_high, low, high);
        seconds[k] = look_up_nibbles<V>(second_low, second_high, low, high);
        if constexpr (T.filters_thirds) thirds[k] = look_up_nibbles<V>(third_low, third_high, low, high);
        if constexpr (T.bounded != 0 || T.word_ends != 0)
            not_words[k] = V::eq(look_up_nibbles<V>(word_low, word_high, low, high), V::zero());
    }

    typename V::group_mask_parts goes_on{};
    for (std::size_t k = 0; k < packed_count; ++k) {
        const bytes_vec bytes = g.packed[k];
        // A lane whose next unit (or the unit after it) lies in the next
        // group allows any.
        bytes_vec allowed = V::next_lanes(seconds[k], k + 1 < packed_count ? seconds[k + 1] : V::zero());
        allowed = V::bit_or(allowed, k + 1 == packed_count ? V::bit_or(any_next, V::last_lane()) : any_next);
        bytes_vec lane_bits = V::bit_and(bits[k], allowed);

        if constexpr (T.filters_thirds) {
            bytes_vec third_allowed =
                V::template lanes_on<2>(thirds[k], k + 1 < packed_count ? thirds[k + 1] : V::zero());
            third_allowed =
                V::bit_or(third_allowed, k + 1 == packed_count ? V::bit_or(any_third, V::last_two_lanes()) : any_third);
            lane_bits = V::bit_and(lane_bits, third_allowed);
        }

        if constexpr (T.bounded != 0) {
            // The lane before the group may be a boundary.
            const bytes_vec not_word_before = V::previous_lanes(not_words[k], k > 0 ? not_words[k - 1] : V::ones());
            lane_bits = V::bit_and(lane_bits, V::bit_or(not_word_before, not_bounded));
        }
        if constexpr (T.word_ends != 0) {
            // In the last three lanes the unit three on lies in the next
            // group, which allows any.
            const bytes_vec not_word_three_on =
                V::template lanes_on<3>(not_words[k], k + 1 < packed_count ? not_words[k + 1] : V::ones());
            lane_bits = V::bit_and(lane_bits, V::bit_or(not_word_three_on, not_word_ends));
        }
        // A lane stops when a bit survives, or when it holds the NUL.
        goes_on = V::with_lanes(goes_on, k, V::eq(V::bit_or(lane_bits, V::eq(bytes, V::zero())), V::zero()));
    }
    return ~V::group_mask_of(goes_on);
}

// The same with whole-byte tables (see byte_tables in nibble_tables.hpp),
// for a vector that holds a whole group: one lookup per table, and the
// boundary tests on the group's masks rather than on vectors.
template <const nibble_tables& T, class V = vector>
CORVALE_GROUP_TARGET inline std::uint64_t wide_looked_up_stops(const loaded_group& g)
{
    static constexpr byte_tables B = make_byte_tables(T);
    const typename V::type bytes = g.packed[0];
    typename V::type bits = V::wide_look_up(B.first, bytes);
    // A lane whose next unit (or the unit after it) lies in the next group
    // allows any.
    const auto next = V::template lanes_on<1>(bytes, bytes);
    bits = V::bit_and(bits, V::template with_last_lanes<1>(V::wide_look_up(B.second, next)));
    if constexpr (T.filters_thirds) {
        const auto after_next = V::template lanes_on<2>(bytes, bytes);
        bits = V::bit_and(bits, V::template with_last_lanes<2>(V::wide_look_up(B.third, after_next)));
    }

    std::uint64_t stops = V::equal_lanes(bytes, V::zero());  // the NUL
    constexpr auto plain = static_cast<char>(~(T.bounded | T.word_ends));
    if constexpr (plain != 0) stops |= V::test(bits, V::splat(plain));
    if constexpr (T.bounded != 0 || T.word_ends != 0) {
        const std::uint64_t words = V::test(V::wide_look_up(B.word, bytes), V::ones());
        // The lane before the group may be a boundary; in the last three
        // lanes the unit three on lies in the next group, which allows any.
        const std::uint64_t boundary = ~(words << 1);
        const std::uint64_t word_end = ~(words >> 3);
        constexpr auto bounded = static_cast<char>(T.bounded & ~T.word_ends);
        constexpr auto ends = static_cast<char>(T.word_ends & ~T.bounded);
        constexpr auto both = static_cast<char>(T.bounded & T.word_ends);
        if constexpr (bounded != 0) stops |= V::test(bits, V::splat(bounded)) & boundary;
        if constexpr (ends != 0) stops |= V::test(bits, V::splat(ends)) & word_end;
        if constexpr (both != 0) stops |= V::test(bits, V::splat(both)) & boundary & word_end;
    }
    return stops;
}

template <const auto& Sets, std::size_t S>
CORVALE_GROUP_TARGET inline std::uint64_t stop_lanes(const loaded_group& g)
{
    static_assert(x86_detail::fits_nibble_tables(Sets[S]),
                  "a state's stop rules need more than 16 bits of lookup tables (one bit per group of rules whose "
                  "first units share a high nibble and whose filters agree): raise rule_grouping::max_bits, or the "
                  "vector walks would compare every rule");
    constexpr std::size_t tables = x86_detail::table_count<Sets, S>;
    // A few comparisons are cheaper than the shuffles for a set of one or two rules.
    constexpr bool looks_up = tables != 0 && Sets[S].rule_count > 2;
    if constexpr (vector::has_wide_lookup && looks_up) {
        const std::uint64_t stops = wide_looked_up_stops<x86_detail::tables<Sets, S, 0>>(g);
        if constexpr (tables == 2) return stops | wide_looked_up_stops<x86_detail::tables<Sets, S, 1>>(g);
        return stops;
    } else if constexpr (vector::has_byte_shuffle && looks_up) {
        const std::uint64_t stops = looked_up_stops<x86_detail::tables<Sets, S, 0>>(g);
        if constexpr (tables == 2) return stops | looked_up_stops<x86_detail::tables<Sets, S, 1>>(g);
        return stops;
    } else if constexpr (vector::compares_into_masks) {
        return compared_stop_lanes<Sets, S, vector>(g, std::make_index_sequence<Sets[S].rule_count>{});
    } else {
        return compared_stops<Sets, S>(g, std::make_index_sequence<Sets[S].rule_count>{});
    }
}

// The lanes of `group` that are the text's: from its first unit on.
inline std::size_t first_lane_of_text(const unit* text, std::uintptr_t group)
{
    const auto start = reinterpret_cast<std::uintptr_t>(text);
    return start > group ? (start - group) / sizeof(unit) : 0;
}

// The group at `group`, from the text's first unit on.
CORVALE_GROUP_TARGET CORVALE_READS_WHOLE_BLOCKS inline loaded_group load_text_group(const unit* text,
                                                                                  std::uintptr_t group)
{
    const std::size_t first = first_lane_of_text(text, group);
    // Only the text's first group starts before the text.
    return first == 0 ? load_group(reinterpret_cast<const unit*>(group), 0)
                      : load_group(reinterpret_cast<const unit*>(group), first);
}

template <std::size_t Sets>
CORVALE_GROUP_TARGET inline void show_group(group_view<Sets>& view, const unit* text, std::uintptr_t group,
                                            const loaded_group& g, std::uint64_t lfs)
{
    view.group = reinterpret_cast<const unit*>(group);
    // Signed: lane 0 of the text's first group may lie before the text.
    view.first_position = static_cast<std::size_t>(
        static_cast<std::ptrdiff_t>(group - reinterpret_cast<std::uintptr_t>(text)) /
        static_cast<std::ptrdiff_t>(sizeof(unit)));
    view.lfs = lfs;
    view.classified = 0;
    for (std::size_t k = 0; k < packed_count; ++k) vector::store(view.packed.data() + k * vector::lanes, g.packed[k]);
}

// Moves the view on, group after group, until one holds a stop of set S at
// or after `at` (see group_skipper in skippers.hpp).
template <const auto& Sets, std::size_t S>
CORVALE_GROUP_TARGET CORVALE_READS_WHOLE_BLOCKS void find_in(const unit* text, group_view<std::size(Sets)>& view,
                                                             const unit* at, std::uint32_t& lines_before)
{
    std::uintptr_t group = reinterpret_cast<std::uintptr_t>(view.group) + group_bytes;
    if (view.group != nullptr)
        lines_before += vector::count(view.lfs);
    else
        group = reinterpret_cast<std::uintptr_t>(text) & ~(group_bytes - 1);
    const auto at_address = reinterpret_cast<std::uintptr_t>(at);

    for (;; group += group_bytes) {
        const loaded_group g = load_text_group(text, group);
        const std::uint64_t lfs = lf_lanes(g) & (~std::uint64_t{0} << first_lane_of_text(text, group));
        if (at_address >= group + group_bytes) {  // wholly before `at`: only its LFs count
            lines_before += vector::count(lfs);
            continue;
        }
        if constexpr (S == std::size(Sets)) {  // the group holding `at`, no set classified
            show_group(view, text, group, g, lfs);
            return;
        } else {
            const std::size_t at_lane = at_address > group ? (at_address - group) / sizeof(unit) : 0;
            const std::uint64_t stops = stop_lanes<Sets, S>(g) & (~std::uint64_t{0} << at_lane);
            if (stops != 0) {
                show_group(view, text, group, g, lfs);
                view.stops[S] = stops;
                view.classified = 1U << S;
                return;
            }
        }
        lines_before += vector::count(lfs);
    }
}

// Adds set S's stops to the view, from the units it keeps packed.
template <const auto& Sets, std::size_t S>
CORVALE_GROUP_TARGET void classify_in(group_view<std::size(Sets)>& view)
{
    loaded_group g;
    for (std::size_t k = 0; k < packed_count; ++k) g.packed[k] = vector::load_packed(view.packed.data() + k * vector::lanes);
    // Lanes before the text's first unit, or before the walk's position,
    // are never asked about, so they need not be cleared here.
    view.stops[S] = stop_lanes<Sets, S>(g);
    view.classified |= 1U << S;
}

// The lanes of a loaded group holding one of `Units`.
template <unit... Units>
CORVALE_GROUP_TARGET inline std::uint64_t loaded_lanes_holding(const loaded_group& g)
{
    static_assert(((Units < 0x7F) && ...), "packed bytes stand for these units exactly");
    if constexpr (vector::compares_into_masks) {
        std::uint64_t hit = 0;
        ((hit |= vector::equal_lanes(g.packed[0], vector::splat(static_cast<char>(Units)))), ...);
        return hit;
    } else {
        vector::group_mask_parts hits{};
        for (std::size_t k = 0; k < packed_count; ++k) {
            vec hit = vector::zero();
            ((hit = vector::bit_or(hit, vector::eq(g.packed[k], vector::splat(static_cast<char>(Units))))), ...);
            hits = vector::with_lanes(hits, k, hit);
        }
        return vector::group_mask_of(hits);
    }
}

// The lanes holding each of `Units` in `unit_masks` (ASCII units; a small
// letter also as its capital), those holding an ASCII word unit, and those
// holding a unit from 0x7F up, whose class the packed bytes do not show. (V
// is `vector`, as for looked_up_stops.)
template <class V, unit... Units>
CORVALE_GROUP_TARGET inline void lanes_of_units(const loaded_group& g, std::uint64_t* unit_masks, std::uint64_t& words,
                                                std::uint64_t& unknown)
{
    static_assert(((Units < 0x7F) && ...), "packed bytes stand for these units exactly");
    if constexpr (V::compares_into_masks) {
        const vec bytes = g.packed[0];
        const vec folded = V::fold(bytes);
        std::size_t u = 0;
        ((unit_masks[u++] = lanes_holding<Units, V>(bytes, folded)), ...);
        words = V::ascii_word_lanes(bytes, folded);
        unknown = V::non_ascii_lanes(bytes);
    } else {
        vector::group_mask_parts units[sizeof...(Units)]{};
        vector::group_mask_parts word_units{};
        vector::group_mask_parts unknown_units{};
        for (std::size_t k = 0; k < packed_count; ++k) {
            const vec bytes = g.packed[k];
            const vec folded = vector::fold(bytes);
            std::size_t u = 0;
            ((units[u] = vector::with_lanes(units[u], k, holding<Units>(bytes, folded)), ++u), ...);
            word_units = vector::with_lanes(word_units, k, vector::ascii_word(bytes, folded));
            unknown_units = vector::with_lanes(unknown_units, k, vector::non_ascii(bytes));
        }
        for (std::size_t u = 0; u < sizeof...(Units); ++u) unit_masks[u] = vector::group_mask_of(units[u]);
        words = vector::group_mask_of(word_units);
        unknown = vector::group_mask_of(unknown_units);
    }
}

// The skipper policy (see group_skipper in skippers.hpp), and the same
// operations for a walk that loads the groups itself.
struct groups {
    using loaded = loaded_group;

    // Loads into `g` the group at `group`, from the text's first unit on.
    // Lanes before the text's first unit, and past the NUL, may hold
    // anything. (Filled in place, not returned: a walk built without
    // optimisation calls this rather than inlining it, and with AVX-512 a
    // group is one vector, which a function built for it returns in a
    // register where a caller built without it looks in memory.)
    CORVALE_GROUP_TARGET static void load(const unit* text, std::uintptr_t group, loaded_group& g)
    {
        g = load_text_group(text, group);
    }

    // Loads into `g` a group past the text's first one. False when it holds
    // no NUL: all its lanes are the text's.
    CORVALE_GROUP_TARGET static bool load_past_first(std::uintptr_t group, loaded_group& g)
    {
        bool ended = false;
        g = load_group(reinterpret_cast<const unit*>(group), 0, ended);
        return ended;
    }

    CORVALE_GROUP_TARGET static std::uint64_t lfs(const loaded_group& g) { return lf_lanes(g); }

    // See prefix_xor in bits.hpp.
    CORVALE_GROUP_TARGET static std::uint64_t prefix_xor(std::uint64_t bits) { return vector::prefix_xor(bits); }

    // Whether the set gathers bits in one fast instruction: the bits of
    // `bits` at the set bits of `lanes`, in order, as the lowest bits.
    static constexpr bool gathers_bits = vector::gathers_bits;
    template <class V = vector>
    CORVALE_GROUP_TARGET static std::uint64_t gather_bits(std::uint64_t bits, std::uint64_t lanes)
    {
        return V::gather_bits(bits, lanes);
    }

    template <const auto& Sets, std::size_t S>
    CORVALE_GROUP_TARGET static std::uint64_t stops(const loaded_group& g)
    {
        return stop_lanes<Sets, S>(g);
    }

    template <unit... Units>
    CORVALE_GROUP_TARGET static std::uint64_t holding(const loaded_group& g)
    {
        return loaded_lanes_holding<Units...>(g);
    }

    // See lanes_of_units: `holding` has a mask for each of `Units`.
    template <unit... Units>
    CORVALE_GROUP_TARGET static void classify_units(const loaded_group& g, std::uint64_t* holding,
                                                    std::uint64_t& words, std::uint64_t& unknown)
    {
        lanes_of_units<vector, Units...>(g, holding, words, unknown);
    }

    template <const auto& Sets>
    CORVALE_GROUP_TARGET static void find(const unit* text, group_view<std::size(Sets)>& view, const unit* at,
                                          std::int32_t set, std::uint32_t& lines_before)
    {
        const std::size_t s = set < 0 ? std::size(Sets) : static_cast<std::size_t>(set);
        find_dispatch<Sets>(text, view, at, s, lines_before, std::make_index_sequence<std::size(Sets) + 1>{});
    }

    template <const auto& Sets>
    CORVALE_GROUP_TARGET static void classify(group_view<std::size(Sets)>& view, std::int32_t set)
    {
        classify_dispatch<Sets>(view, static_cast<std::size_t>(set), std::make_index_sequence<std::size(Sets)>{});
    }

private:
    template <const auto& Sets, std::size_t... S>
    CORVALE_GROUP_TARGET static void find_dispatch(const unit* text, group_view<std::size(Sets)>& view,
                                                   const unit* at, std::size_t set, std::uint32_t& lines_before,
                                                   std::index_sequence<S...>)
    {
        ((set == S ? find_in<Sets, S>(text, view, at, lines_before) : void()), ...);
    }

    template <const auto& Sets, std::size_t... S>
    CORVALE_GROUP_TARGET static void classify_dispatch(group_view<std::size(Sets)>& view, std::size_t set,
                                                       std::index_sequence<S...>)
    {
        ((set == S ? classify_in<Sets, S>(view) : void()), ...);
    }
};
