// Whole-word replacement and the release of its results: the two exported
// entry points that share nothing with the scanners. Every call works on its
// own buffer, so any number may run at once.

#include "corvale_parsers.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "frame/memory.hpp"
#include "replace/growth.hpp"
#include "replace/occurrence_search.hpp"
#include "text/match.hpp"
#include "text/unit.hpp"

static_assert(sizeof(corvale_unit) == sizeof(corvale::unit), "the boundary passes UTF-16 units");

namespace corvale::replacement {
namespace {

// The text being built: a block of capacity + 1 units from the library's
// allocator, the extra unit kept for the terminator.
class output_text {
public:
    output_text() noexcept
        : units_(static_cast<unit*>(allocate((initial_capacity + 1) * sizeof(unit))))
    {
    }
    ~output_text()
    {
        if (units_ != nullptr) release(units_);
    }

    output_text(const output_text&) = delete;
    output_text& operator=(const output_text&) = delete;

    bool obtained() const noexcept { return units_ != nullptr; }

    // Makes room for a segment and the occurrence that may follow it. False
    // when the room cannot be represented or obtained; what was written stays.
    bool make_room(std::size_t segment, std::size_t longest) noexcept
    {
        const std::optional<std::size_t> capacity =
            grown_capacity(capacity_, written_, segment, longest);
        if (!capacity) return false;
        if (*capacity == capacity_) return true;
        void* grown = reallocate(units_, (*capacity + 1) * sizeof(unit));
        if (grown == nullptr) return false;
        units_ = static_cast<unit*>(grown);
        capacity_ = *capacity;
        return true;
    }

    // Room has been made for it.
    void append(std::u16string_view part) noexcept
    {
        std::copy(part.begin(), part.end(), units_ + written_);
        written_ += part.size();
    }

    // Terminates the text and hands the block over to the caller.
    unit* finish() noexcept
    {
        units_[written_] = nul;
        return std::exchange(units_, nullptr);
    }

private:
    unit* units_;
    std::size_t capacity_ = initial_capacity;
    std::size_t written_ = 0;
};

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

const unit* units(const corvale_unit* text) noexcept
{
    return reinterpret_cast<const unit*>(text);
}

}  // namespace
}  // namespace corvale::replacement

extern "C" {

CORVALE_API corvale_unit* CORVALE_CALL replace(const corvale_unit* text, const corvale_unit* find,
                                               const corvale_unit* with)
{
    using corvale::replacement::units;
    return reinterpret_cast<corvale_unit*>(
        corvale::replacement::replace_whole_words(units(text), units(find), units(with)));
}

CORVALE_API void CORVALE_CALL free_string(corvale_unit* text)
{
    if (text != nullptr) corvale::release(text);
}

}  // extern "C"
