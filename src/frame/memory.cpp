// SPDX-License-Identifier: MIT
#include "frame/memory.hpp"

#include <cstdlib>

namespace corvale {

namespace {

// Routes the library's allocations to the C heap through a table of three function pointers.
void* system_allocate(std::size_t bytes) { return std::malloc(bytes); }
void* system_reallocate(void* block, std::size_t bytes) { return std::realloc(block, bytes); }
void system_release(void* block) { std::free(block); }

}  // namespace

const allocator system_allocator{system_allocate, system_reallocate, system_release};

// Constant initialisation sets the pointer before any dynamic initialiser could allocate.
constinit const allocator* active_allocator = &system_allocator;

}  // namespace corvale
