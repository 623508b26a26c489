// Classification of aligned groups of units for one x86 instruction set.
// Included once per set (see unit_skip_x86.hpp), inside that set's namespace,
// with CORVALE_GROUP_TARGET naming the function attribute that enables the
// set and `vector` the set's few vector operations. Every function here
// carries the attribute, since it calls functions that do (and so there are
// no lambdas here: they would not inherit it).

using vec = vector::type;

// Lanes holding unit `u` as it stands in the text (a small letter: also its
// capital), from the packed bytes and the bytes with the letters folded.
template <unit U>
CORVALE_GROUP_TARGET inline vec holding(vec as_is, vec as_folded)
{
    if constexpr (is_small_ascii_letter(U)) return vector::eq(as_folded, vector::splat(x86_detail::packed(U)));
    else if constexpr (U < 0x7F) return vector::eq(as_is, vector::splat(x86_detail::packed(U)));
    else return vector::non_ascii(as_is);
}

// Lanes whose next unit is one the rule allows; the last lane's next unit is
// in the next group, so it passes.
template <const auto& Sets, std::size_t S, std::size_t R, std::size_t... K>
CORVALE_GROUP_TARGET inline vec next_fits(vec next, vec folded_next, std::index_sequence<K...>)
{
    vec fits = vector::last_lane();
    ((fits = vector::bit_or(fits, holding<Sets[S].rules[R].seconds[K]>(next, folded_next))), ...);
    return fits;
}

struct lanes {
    vec bytes, folded, next, folded_next;
    vec anywhere, at_boundary;  // stops so far, and stops that need a boundary before them
};

template <const auto& Sets, std::size_t S, std::size_t R>
CORVALE_GROUP_TARGET inline void add_rule(lanes& l)
{
    constexpr stop_rule rule = Sets[S].rules[R];
    vec hit = holding<rule.first>(l.bytes, l.folded);
    if constexpr (!rule.any_next)
        hit = vector::bit_and(hit, next_fits<Sets, S, R>(l.next, l.folded_next,
                                                         std::make_index_sequence<rule.second_count>{}));
    if constexpr (rule.needs_left_boundary)
        l.at_boundary = vector::bit_or(l.at_boundary, hit);
    else
        l.anywhere = vector::bit_or(l.anywhere, hit);
}

template <const auto& Sets, std::size_t S, std::size_t... R>
CORVALE_GROUP_TARGET inline void add_rules(lanes& l, std::index_sequence<R...>)
{
    (add_rule<Sets, S, R>(l), ...);
}

// The lanes at which stop set S stops, or at which the NUL stands.
template <const auto& Sets, std::size_t S>
CORVALE_GROUP_TARGET inline std::uint32_t stops(vec bytes)
{
    constexpr bool fold_first = x86_detail::any_rule(Sets[S], x86_detail::folds_first);
    constexpr bool need_boundary = x86_detail::any_rule(Sets[S], x86_detail::bounded);
    constexpr bool need_next = x86_detail::any_rule(Sets[S], x86_detail::filtered);
    constexpr bool fold_next = x86_detail::any_rule(Sets[S], x86_detail::folds_second);

    lanes l{bytes, bytes, vector::zero(), vector::zero(), vector::eq(bytes, vector::zero()), vector::zero()};
    if constexpr (fold_first || need_boundary) l.folded = vector::fold(bytes);
    if constexpr (need_next) {
        l.next = vector::next_lanes(bytes);
        if constexpr (fold_next) l.folded_next = vector::fold(l.next);
    }
    add_rules<Sets, S>(l, std::make_index_sequence<Sets[S].rule_count>{});
    if constexpr (need_boundary) {
        const vec word_before = vector::previous_lanes(vector::ascii_word(l.bytes, l.folded));
        l.anywhere = vector::bit_or(l.anywhere, vector::and_not(word_before, l.at_boundary));
    }
    return vector::mask(l.anywhere);
}

// Classifies group after group from `group` on until one holds a stop (see
// group_skipper in unit_skip.hpp).
template <const auto& Sets, std::size_t S>
CORVALE_GROUP_TARGET CORVALE_READS_WHOLE_BLOCKS group_masks find_in(const unit* group, unsigned first_lane,
                                                                   std::uint32_t& line)
{
    std::uint32_t from_lane = ~std::uint32_t{0} << first_lane;
    for (;; group += vector::group_units) {
        const vec bytes = vector::load_group(group, first_lane);
        const std::uint32_t found = stops<Sets, S>(bytes) & from_lane;
        const std::uint32_t lfs = vector::mask(vector::eq(bytes, vector::splat(0x0A)));
        if (found != 0) return {group, found, lfs};
        line += static_cast<std::uint32_t>(std::popcount(lfs & from_lane));
        first_lane = 0;
        from_lane = ~std::uint32_t{0};
    }
}

// The skipper policy (see group_skipper).
struct groups {
    static constexpr std::size_t group_units = vector::group_units;

    template <const auto& Sets>
    CORVALE_GROUP_TARGET static group_masks find(const unit* group, unsigned first_lane, std::int32_t set,
                                                 std::uint32_t& line)
    {
        return dispatch<Sets>(group, first_lane, static_cast<std::size_t>(set), line,
                              std::make_index_sequence<std::size(Sets)>{});
    }

private:
    template <const auto& Sets, std::size_t... S>
    CORVALE_GROUP_TARGET static group_masks dispatch(const unit* group, unsigned first_lane, std::size_t set,
                                                     std::uint32_t& line, std::index_sequence<S...>)
    {
        group_masks found{};
        ((set == S ? (found = find_in<Sets, S>(group, first_lane, line), true) : false) || ...);
        return found;
    }
};
