// SPDX-License-Identifier: MIT
// Whole-word replacement and the release of its results: the two exported
// entry points that share nothing with the scanners. Every call works on its
// own buffer, so any number may run at once.
//
// Occurrences are found a pair of units at a time by a vector search for the
// first and last units of `find` (or its only one) that also finds the text's end
// and copies what it reads to the output while the output has room, so the
// text is read once where it can be, without measuring it first; the rest of
// a segment is copied with the same set's vector loop once the output grew.

#include "corvale_parsers.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "frame/memory.hpp"
#include "replace/copying_search.hpp"
#include "replace/output_text.hpp"
#include "replace/replace.hpp"
#include "text/match.hpp"
#include "text/unit.hpp"

static_assert(sizeof(corvale_unit) == sizeof(corvale::unit), "the boundary passes UTF-16 units");

namespace corvale::replacement {

unit* replace_whole_words_with(const unit* text, const unit* find, const unit* with,
                               instruction_set set) noexcept
{
    const std::u16string_view with_word(with);
    const search_word find_word(find, with_word.size());
    // Room for the occurrence after a segment is made before the segment is
    // written, whether the occurrence turns out whole-word or not.
    const std::size_t longest = find_word.occurrence_room;

    output_text output;
    if (!output.obtained()) return nullptr;

    // Each search copies what it reads to the output while there is room;
    // the segment is then completed after the output has grown for it, with
    // the same set's copy.
    std::size_t cursor = 0;
    search_and_copy pending =
        find_copying(text, cursor, find_word, output.next_free(), output.free_units(), set);
    while (text[cursor] != nul) {
        const std::u16string_view segment(text + cursor, pending.at - cursor);
        // A segment may hold occurrences the search passed over, each after a
        // check that it fits, so room is made as the rule makes it before the
        // last one: again before what follows it, and not at all when it ends
        // the text, since the rule stops there without another check.
        const bool ends_in_passed_over =
            !pending.occurrence && find_word.passed_over && segment.ends_with(find_word.units);
        const std::size_t checked = ends_in_passed_over ? segment.size() - find_word.units.size() : segment.size();
        if (!output.make_room(checked, longest)) return nullptr;
        const std::size_t in_place = std::min(pending.copied, segment.size());
        copy_text(output.next_free() + in_place, segment.data() + in_place, segment.size() - in_place, set);
        output.wrote(segment.size());
        cursor = pending.at;
        if (!pending.occurrence) break;

        // Both neighbours come from the input, so an occurrence right after
        // another one sees that occurrence's last unit, whatever replaced it.
        const bool whole_word =
            left_boundary(text, pending.at) && right_boundary(text, pending.at, find_word.units.size());
        output.append(whole_word ? with_word : find_word.units);
        cursor += find_word.units.size();
        pending = find_copying(text, cursor, find_word, output.next_free(), output.free_units(), set);
    }
    return output.finish();
}

unit* replace_whole_words(const unit* text, const unit* find, const unit* with) noexcept
{
    return replace_whole_words_with(text, find, with, widest_instruction_set());
}

}  // namespace corvale::replacement

extern "C" {

CORVALE_API corvale_unit* CORVALE_CALL replace(const corvale_unit* text, const corvale_unit* find,
                                               const corvale_unit* with)
{
    const auto units = [](const corvale_unit* t) { return reinterpret_cast<const corvale::unit*>(t); };
    return reinterpret_cast<corvale_unit*>(
        corvale::replacement::replace_whole_words(units(text), units(find), units(with)));
}

CORVALE_API void CORVALE_CALL free_string(corvale_unit* text)
{
    if (text != nullptr) corvale::release(text);
}

}  // extern "C"
