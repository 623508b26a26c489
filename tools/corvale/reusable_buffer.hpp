// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

// Memory for a file's bytes or decoded units that keeps its capacity from one
// file to the next and is never zero-filled: the read or the decoding writes
// every element it keeps, so filling it first, and mapping fresh pages for
// each file, would only cost time. The elements are always followed by a
// zero, so that the library can take the units as they are.
template <typename T>
class reusable_buffer {
public:
    reusable_buffer() = default;
    reusable_buffer(const reusable_buffer& other) { assign(other.data(), other.size()); }
    reusable_buffer& operator=(const reusable_buffer& other)
    {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }
    // The moved-from buffer is left empty, without memory, and may be used again.
    reusable_buffer(reusable_buffer&& other) noexcept
        : elements_(std::move(other.elements_)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {
    }
    reusable_buffer& operator=(reusable_buffer&& other) noexcept
    {
        if (this != &other) {
            elements_ = std::move(other.elements_);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }

    // Room for `count` elements, the first size() of which are kept; the rest
    // hold whatever they held.
    T* reserve(std::size_t count)
    {
        if (!elements_ || count > capacity_) {
            // Pages the files never reach are never touched, so a large
            // first size costs nothing, and spares the growth steps (and
            // the unmapping of each old block, which stops every processor
            // the program runs on).
            std::size_t grown = capacity_ + capacity_ / 2;
            if (grown < first_capacity) grown = first_capacity;
            if (grown < count) grown = count;
            std::unique_ptr<T[]> larger(new T[grown + 1]);
            if (size_ != 0) std::memcpy(larger.get(), elements_.get(), size_ * sizeof(T));
            elements_ = std::move(larger);
            capacity_ = grown;
        }
        return elements_.get();
    }
    // The first `count` elements are the contents (count up to what reserve
    // made room for).
    void set_size(std::size_t count)
    {
        size_ = count;
        if (elements_) elements_[count] = T{};
    }
    void assign(const T* elements, std::size_t count)
    {
        set_size(0);
        if (count != 0) std::memcpy(reserve(count), elements, count * sizeof(T));
        set_size(count);
    }

    const T* data() const { return elements_ ? elements_.get() : &zero_; }
    const T* c_str() const { return data(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::basic_string_view<T> view() const { return {data(), size_}; }
    operator std::basic_string_view<T>() const { return view(); }

private:
    static constexpr std::size_t first_capacity = (std::size_t{1} << 20) / sizeof(T);
    std::unique_ptr<T[]> elements_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    static constexpr T zero_{};
};
