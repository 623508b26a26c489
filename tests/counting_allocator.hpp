// SPDX-License-Identifier: MIT
#pragma once

// Stands in for the library's allocator while a test runs: counts the
// requests that can fail (allocations and growths), keeps the set of blocks
// still held, and refuses a chosen request, so that a test can run a call out
// of memory at each point it asks for memory and then check that nothing was
// leaked or released twice.

#include <cassert>
#include <cstddef>
#include <set>
#include <vector>

#include "frame/memory.hpp"

class counting_allocator {
public:
    enum class failure {
        none,       // every request succeeds
        only_at,    // the request numbered fail_at fails, later ones succeed again
        from,       // the request numbered fail_at and every later one fail
    };

    // Installs itself as the library's allocator until destroyed. Requests are
    // numbered from 1. One instance at a time.
    explicit counting_allocator(failure mode = failure::none, std::size_t fail_at = 0)
    {
        assert(current == nullptr);
        mode_ = mode;
        fail_at_ = fail_at;
        current = this;
        corvale::active_allocator = &hooks;
    }

    ~counting_allocator()
    {
        corvale::active_allocator = &corvale::system_allocator;
        current = nullptr;
    }

    counting_allocator(const counting_allocator&) = delete;
    counting_allocator& operator=(const counting_allocator&) = delete;

    // Allocations and growths asked for so far, refused ones included.
    std::size_t requests() const { return requests_; }
    // The bytes each of them asked for, in order.
    const std::vector<std::size_t>& requested_bytes() const { return requested_bytes_; }
    std::size_t refused() const { return refused_; }
    // Blocks handed out through this allocator and not yet released.
    std::size_t live_blocks() const { return live_.size(); }
    // Releases or growths of a block this allocator never handed out (or had
    // already taken back).
    std::size_t foreign_blocks() const { return foreign_; }

    // A block allocated before this allocator was installed (such as result
    // list storage kept from an earlier call) that it may see grown or released.
    void adopt(void* block)
    {
        if (block != nullptr) live_.insert(block);
    }

private:
    bool refuse_next(std::size_t bytes)
    {
        ++requests_;
        requested_bytes_.push_back(bytes);
        const bool refuse = (mode_ == failure::only_at && requests_ == fail_at_) ||
                            (mode_ == failure::from && requests_ >= fail_at_);
        if (refuse) ++refused_;
        return refuse;
    }

    void forget(void* block)
    {
        if (block != nullptr && live_.erase(block) == 0) ++foreign_;
    }

    static void* allocate(std::size_t bytes)
    {
        if (current->refuse_next(bytes)) return nullptr;
        void* block = corvale::system_allocator.allocate(bytes);
        if (block != nullptr) current->live_.insert(block);
        return block;
    }

    static void* reallocate(void* block, std::size_t bytes)
    {
        if (current->refuse_next(bytes)) return nullptr;
        void* moved = corvale::system_allocator.reallocate(block, bytes);
        if (moved != nullptr) {
            current->forget(block);
            current->live_.insert(moved);
        }
        return moved;
    }

    static void release(void* block)
    {
        current->forget(block);
        corvale::system_allocator.release(block);
    }

    static inline counting_allocator* current = nullptr;
    static constexpr corvale::allocator hooks{allocate, reallocate, release};

    failure mode_ = failure::none;
    std::size_t fail_at_ = 0;
    std::size_t requests_ = 0;
    std::size_t refused_ = 0;
    std::size_t foreign_ = 0;
    std::set<void*> live_;
    std::vector<std::size_t> requested_bytes_;
};
