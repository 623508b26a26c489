// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvale {

// Every block the library keeps or hands out comes from here, so that only the
// library's own allocator releases what it allocated. The functions must be
// safe to call from several threads at once.
struct allocator {
    void* (*allocate)(std::size_t bytes);
    void* (*reallocate)(void* block, std::size_t bytes);
    void (*release)(void* block);
};

extern const allocator system_allocator;

// Tests point this at a counting or failing allocator; the library never changes it.
extern const allocator* active_allocator;

inline void* allocate(std::size_t bytes) noexcept { return active_allocator->allocate(bytes); }

inline void* reallocate(void* block, std::size_t bytes) noexcept
{
    return active_allocator->reallocate(block, bytes);
}

inline void release(void* block) noexcept { active_allocator->release(block); }

}  // namespace corvale
