// The vector search for one x86 instruction set: included once per set (see
// copying_search.cpp), inside that set's namespace, with
// CORVALE_SEARCH_TARGET naming the function attribute that enables the set
// and `blocks` the set's block operations.
//
// Up to an aligned block one unit at a time; then two blocks a round, the
// second read only when the first holds no NUL, so that the second units
// (one unit further on, read unaligned) are the text's too. A round with a
// NUL is finished one unit at a time.
CORVALE_SEARCH_TARGET CORVALE_READS_WHOLE_BLOCKS inline search_and_copy vector_search(
    const unit* text, std::size_t from, std::u16string_view find, unit* copy_to, std::size_t copy_limit) noexcept
{
    std::size_t copied = 0;
    std::size_t p = from;
    for (; reinterpret_cast<std::uintptr_t>(text + p) % blocks::block_bytes != 0; ++p) {
        if (text[p] == nul) return {p, false, copied};
        if (occurs_at(text, p, find)) return {p, true, copied};
        if (copied < copy_limit) copy_to[copied++] = text[p];
    }
    const unit first = find.empty() ? nul : find[0];
    const unit second = find.size() > 1 ? find[1] : nul;
    const blocks::searcher search(first, second);
    for (;; p += 2 * blocks::block_units) {
        const auto low = blocks::load(text + p);
        if (blocks::holds_nul(low)) break;
        const auto high = blocks::load(text + p + blocks::block_units);
        if (blocks::holds_nul(high)) break;
        if (copied == p - from && copied + 2 * blocks::block_units <= copy_limit) {
            blocks::store(copy_to + copied, low);
            blocks::store(copy_to + copied + blocks::block_units, high);
            copied += 2 * blocks::block_units;
        }
        if (find.empty()) continue;
        for (std::uint32_t candidates = search.candidates(text + p, low, high); candidates != 0;
             candidates &= candidates - 1) {
            const std::size_t at = p + static_cast<std::size_t>(std::countr_zero(candidates));
            if (token_matches(text, at, find.data(), find.size())) return {at, true, copied};
        }
    }
    return one_at_a_time(text, from, p, find, copy_to, copy_limit, copied);
}
