// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "frame/memory.hpp"
#include "replace/growth.hpp"
#include "text/unit.hpp"

namespace corvale::replacement {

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

    // Where the next units go, and how many fit before the block is full: a
    // search may copy the text there before it knows where its segment ends.
    unit* next_free() noexcept { return units_ + written_; }
    std::size_t free_units() const noexcept { return capacity_ - written_; }

    // Counts `units` more units at next_free() as written: a search or a copy
    // has put them there (room having been made for them; growth keeps the
    // block's contents).
    void wrote(std::size_t units) noexcept { written_ += units; }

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

}  // namespace corvale::replacement
