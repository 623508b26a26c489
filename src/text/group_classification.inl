// Classification of aligned groups of 64 units for one x86 instruction set.
// Included once per set (see unit_skip_x86.hpp), inside that set's namespace,
// with CORVALE_GROUP_TARGET naming the function attribute that enables the
// set and `vector` the set's few vector operations. Every function here
// carries the attribute, since it calls functions that do (and so there are
// no lambdas here: they would not inherit it).

using vec = vector::type;

// Packed vectors per group, and units per loaded block (half a packed vector).
inline constexpr std::size_t packed_count = group_units / vector::lanes;
inline constexpr std::size_t block_units = vector::lanes / 2;
inline constexpr std::size_t block_count = group_units / block_units;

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

// What every rule looks at in one packed vector of a group.
struct lanes {
    vec bytes, folded;            // the units, and with the capitals folded
    vec next, folded_next;        // the units one lane on
    vec word_before;              // the unit one lane back is an ASCII word unit
    vec last;                     // the lane whose next unit lies in the next group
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

// The lanes at which stop set S stops, or at which a NUL stands.
template <const auto& Sets, std::size_t S, std::size_t... R>
CORVALE_GROUP_TARGET inline std::uint32_t stops(const lanes& l, std::index_sequence<R...>)
{
    vec anywhere = vector::eq(l.bytes, vector::zero());
    vec at_boundary = vector::zero();
    (add_rule<Sets, S, R>(l, anywhere, at_boundary), ...);
    if constexpr (x86_detail::any_rule(Sets[S], x86_detail::bounded))
        anywhere = vector::bit_or(anywhere, vector::and_not(l.word_before, at_boundary));
    return vector::mask(anywhere);
}

template <const auto& Sets, std::size_t... S>
CORVALE_GROUP_TARGET inline void add_stops(group_view<sizeof...(S)>& view, const lanes& l, std::size_t k,
                                           std::index_sequence<S...>)
{
    ((view.stops[S] |= std::uint64_t{stops<Sets, S>(l, std::make_index_sequence<Sets[S].rule_count>{})}
                       << (k * vector::lanes)),
     ...);
}

// Loads and classifies the group at `group` from lane `first` on (the lanes
// before it are not the text's, and are neither read nor reported). A block
// is loaded only when the blocks before it hold no NUL from `first` on.
template <const auto& Sets>
CORVALE_GROUP_TARGET CORVALE_READS_WHOLE_BLOCKS inline group_view<std::size(Sets)> classify(const unit* group,
                                                                                           std::size_t first)
{
    vec blocks[block_count];
    bool ended = false;
    for (std::size_t b = 0; b < block_count; ++b) {
        const std::size_t block_first = b * block_units;
        if (ended || first >= block_first + block_units) {
            blocks[b] = vector::zero();
            continue;
        }
        blocks[b] = vector::load_block(group + block_first);
        ended = vector::holds_nul(blocks[b], first > block_first ? first - block_first : 0);
    }
    vec packed[packed_count];
    for (std::size_t k = 0; k < packed_count; ++k) packed[k] = vector::pack(blocks[2 * k], blocks[2 * k + 1]);

    constexpr bool need_fold = x86_detail::sets_need(Sets, x86_detail::folds_first) || x86_detail::sets_need(Sets, x86_detail::bounded);
    constexpr bool need_next = x86_detail::sets_need(Sets, x86_detail::filtered);
    constexpr bool need_fold_next = x86_detail::sets_need(Sets, x86_detail::folds_second);
    constexpr bool need_word = x86_detail::sets_need(Sets, x86_detail::bounded);

    group_view<std::size(Sets)> view;
    view.group = group;
    vec word_of_previous = vector::zero();  // the lane before the group may be a boundary
    for (std::size_t k = 0; k < packed_count; ++k) {
        lanes l;
        l.bytes = packed[k];
        l.folded = need_fold ? vector::fold(l.bytes) : l.bytes;
        l.next = vector::zero();
        l.folded_next = vector::zero();
        if (need_next) {
            l.next = vector::next_lanes(l.bytes, k + 1 < packed_count ? packed[k + 1] : vector::zero());
            if (need_fold_next) l.folded_next = vector::fold(l.next);
        }
        l.word_before = vector::zero();
        if (need_word) {
            const vec word = vector::ascii_word(l.bytes, l.folded);
            l.word_before = vector::previous_lanes(word, word_of_previous);
            word_of_previous = word;
        }
        l.last = k + 1 == packed_count ? vector::last_lane() : vector::zero();
        view.lfs |= std::uint64_t{vector::mask(vector::eq(l.bytes, vector::splat(0x0A)))} << (k * vector::lanes);
        add_stops<Sets>(view, l, k, std::make_index_sequence<std::size(Sets)>{});
    }
    const std::uint64_t from_first = ~std::uint64_t{0} << first;
    view.lfs &= from_first;
    for (std::uint64_t& stops_of_set : view.stops) stops_of_set &= from_first;
    return view;
}

// The skipper policy (see group_skipper in unit_skip.hpp).
struct groups {
    template <const auto& Sets>
    CORVALE_GROUP_TARGET static group_view<std::size(Sets)> find(const unit* text,
                                                                 const group_view<std::size(Sets)>& current,
                                                                 const unit* at, std::int32_t set,
                                                                 std::uint32_t& lines_before)
    {
        const auto address = [](const unit* u) { return reinterpret_cast<std::uintptr_t>(u); };
        constexpr std::uintptr_t group_bytes = group_units * sizeof(unit);
        std::uintptr_t group = address(current.group) + group_bytes;
        if (current.group != nullptr)
            lines_before += static_cast<std::uint32_t>(vector::count(current.lfs));
        else
            group = address(text) & ~(group_bytes - 1);

        for (;; group += group_bytes) {
            // Lanes before the text's first unit, and before `at`.
            const std::size_t text_lane = address(text) > group ? (address(text) - group) / sizeof(unit) : 0;
            const std::size_t at_lane = address(at) > group ? (address(at) - group) / sizeof(unit) : 0;
            group_view<std::size(Sets)> view = classify<Sets>(reinterpret_cast<const unit*>(group), text_lane);
            if (at_lane >= group_units) {  // wholly before `at`: only its LFs count
                lines_before += static_cast<std::uint32_t>(vector::count(view.lfs));
                continue;
            }
            for (std::uint64_t& stops_of_set : view.stops) stops_of_set &= ~std::uint64_t{0} << at_lane;
            if (set < 0 || view.stops[static_cast<std::size_t>(set)] != 0) return view;
            lines_before += static_cast<std::uint32_t>(vector::count(view.lfs));
        }
    }
};
