// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

// Readable pages between two pages that cannot be read or written: a read
// past either end of the readable ones faults.
class guarded_memory {
public:
    // Nothing is thrown when the system refuses the pages: base_ is then null, so usable() must be
    // asked before either pointer is taken.
    explicit guarded_memory(std::size_t bytes)
    {
        page_ = page_size();
        // Rounds up to whole pages: with pages of 4096 bytes, a request for 5000 gives (5000 +
        // 4095) / 4096 = 2 pages, 8192 bytes.
        readable_ = (bytes + page_ - 1) / page_ * page_;
        total_ = readable_ + 2 * page_;
#if defined(_WIN32)
        base_ = static_cast<char*>(VirtualAlloc(nullptr, total_, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
        DWORD old = 0;
        if (base_ != nullptr && !VirtualProtect(base_ + page_, readable_, PAGE_READWRITE, &old)) release();
#else
        void* mapped = mmap(nullptr, total_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
        if (base_ != nullptr && mprotect(base_ + page_, readable_, PROT_READ | PROT_WRITE) != 0) release();
#endif
    }

    ~guarded_memory() { release(); }

    // A copy would give the same pages back a second time.
    guarded_memory(const guarded_memory&) = delete;
    guarded_memory& operator=(const guarded_memory&) = delete;

    bool usable() const { return base_ != nullptr; }

    template <class T>
    T* first_page_start() const
    {
        return reinterpret_cast<T*>(base_ + page_);
    }

    template <class T>
    T* last_page_end() const
    {
        // One past the last readable byte. Rounding leaves slack at the front, so to catch an
        // overrun, n elements must start at this pointer minus n.
        return reinterpret_cast<T*>(base_ + page_ + readable_);
    }

private:
    static std::size_t page_size()
    {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
#else
        return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
    }

    void release()
    {
        if (base_ == nullptr) return;
#if defined(_WIN32)
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        munmap(base_, total_);
#endif
        // Makes a later call do nothing, as when the destructor runs after the constructor has
        // already released.
        base_ = nullptr;
    }

    std::size_t page_ = 0;
    std::size_t readable_ = 0;
    std::size_t total_ = 0;
    char* base_ = nullptr;
};
