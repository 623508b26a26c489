// SPDX-License-Identifier: MIT
// The straightforward replacement: each occurrence found by a plain
// substring search from the cursor. It is kept as the reference that the
// tests and fuzzers hold the fast search to.

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "replace/occurrence_search.hpp"
#include "replace/output_text.hpp"
#include "replace/replace.hpp"
#include "text/match.hpp"
#include "text/unit.hpp"

namespace corvale::replacement::reference {

unit* replace_whole_words(const unit* text, const unit* find, const unit* with) noexcept
{
    const std::u16string_view source(text);
    const std::u16string_view find_word(find);
    const std::u16string_view with_word(with);
    // Room for the occurrence after a segment is made before the segment is
    // written, whether the occurrence turns out whole-word or not.
    const std::size_t longest = std::max(find_word.size(), with_word.size());

    output_text output;
    if (!output.obtained()) return nullptr;

    std::size_t cursor = 0;
    std::size_t pending = next_occurrence(source, cursor, find_word);
    while (cursor < source.size()) {
        const std::size_t segment_end = pending == no_occurrence ? source.size() : pending;
        const std::u16string_view segment = source.substr(cursor, segment_end - cursor);
        if (!output.make_room(segment.size(), longest)) return nullptr;
        output.append(segment);
        cursor = segment_end;
        if (pending == no_occurrence) break;

        // Both neighbours come from the input, so an occurrence right after
        // another one sees that occurrence's last unit, whatever replaced it.
        const bool whole_word =
            left_boundary(text, pending) && right_boundary(text, pending, find_word.size());
        output.append(whole_word ? with_word : find_word);
        cursor += find_word.size();
        pending = next_occurrence(source, cursor, find_word);
    }
    return output.finish();
}

}  // namespace corvale::replacement::reference
