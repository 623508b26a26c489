// RingBuffer: a fixed-capacity queue of samples, overwriting the oldest.
// Functions mentioned in comments, such as void drain() { }, are not reported.
#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>

// The do/while (0) wrapper makes the macro a single statement, so it stays whole under an unbraced
// if or else.
#define RING_CHECK(cond, what) \
    do { if (!(cond)) { throw std::out_of_range(what); } } while (0)

namespace audio {

constexpr std::size_t default_capacity = 1'024;

class RingBuffer {
public:
    explicit RingBuffer(std::size_t capacity)
        : data_(new float[capacity]),
          capacity_(capacity)
    {
    }

    ~RingBuffer() { delete[] data_; }

    // The destructor frees data_, so a copied pointer would be deleted twice.
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    std::size_t size() const { return count_; }

    void push(float sample)
    {
        // When full, this index equals start_, the oldest slot: with capacity 3, start_ 1 and
        // count_ 3, (1 + 3) % 3 is 1, and start_ then moves to 2.
        data_[(start_ + count_) % capacity_] = sample;
        if (count_ < capacity_) {
            ++count_;
        } else {
            start_ = (start_ + 1) % capacity_;
        }
    }

    // Index 0 is the oldest sample kept and count_ - 1 the newest; anything beyond throws
    // std::out_of_range.
    float at(std::size_t index) const
    {
        RING_CHECK(index < count_, "index past the newest sample {");
        return data_[(start_ + index) % capacity_];
    }

private:
    float* data_;
    std::size_t capacity_;
    std::size_t start_ = 0;
    std::size_t count_ = 0;
};

static const char* const banner = R"(ring "buffer" {demo})";

void print_summary(const RingBuffer& ring,
                   void (*print)(const char*))
{
    char quote = '"';
    char brace = '{';
    print(banner);
    std::printf("%zu samples %c%c\n", ring.size(), quote, brace);
}

}  // namespace audio

int main()
{
    audio::RingBuffer ring(audio::default_capacity);
    for (int i = 0; i < 3; ++i) {
        ring.push(static_cast<float>(i) * 0.5f);
    }
    // The lambda must stay captureless to convert to the plain function pointer print_summary
    // takes.
    audio::print_summary(ring, [](const char* text) { std::puts(text); });
    return 0;
}
