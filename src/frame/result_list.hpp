// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvale {

// A growable array of line numbers whose storage outlives emptying: scans
// reuse it, and it is released only when the library unloads.
class result_list {
public:
    constexpr result_list() noexcept = default;
    ~result_list() { release_storage(); }

    result_list(const result_list&) = delete;
    result_list& operator=(const result_list&) = delete;

    // False when the storage could not grow; the list is then unchanged.
    [[nodiscard]] bool append(std::int32_t value) noexcept
    {
        if (size_ == capacity_ && !grow()) return false;
        data_[size_++] = value;
        return true;
    }

    void clear() noexcept { size_ = 0; }
    void release_storage() noexcept;

    std::int32_t* data() noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return capacity_; }

private:
    bool grow() noexcept;

    std::int32_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace corvale
