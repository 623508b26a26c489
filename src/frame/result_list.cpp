// SPDX-License-Identifier: MIT
#include "frame/result_list.hpp"

#include "frame/memory.hpp"

namespace corvale {

namespace {

// Storage starts at 64 values and doubles when full, so repeated appends rarely reallocate.
constexpr std::size_t initial_capacity = 64;

}  // namespace

bool result_list::grow() noexcept
{
    // Keeps the doubled capacity's byte count within SIZE_MAX.
    constexpr std::size_t max_capacity = SIZE_MAX / 2 / sizeof(std::int32_t);
    if (capacity_ > max_capacity) return false;
    const std::size_t capacity = capacity_ == 0 ? initial_capacity : capacity_ * 2;
    void* block = reallocate(data_, capacity * sizeof(std::int32_t));
    // A failed realloc leaves the old block allocated, so data_ must still point to it.
    if (block == nullptr) return false;
    data_ = static_cast<std::int32_t*>(block);
    capacity_ = capacity;
    return true;
}

void result_list::release_storage() noexcept
{
    release(data_);
    // Zeroed fields let a later append start again from 64.
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

}  // namespace corvale
