// A byte buffer that is kept and only grows: a run of frames of similar size allocates nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace qvNet {

class CGrowBuffer {
public:
    CGrowBuffer() = default;
    CGrowBuffer(const CGrowBuffer&) = delete;
    CGrowBuffer& operator=(const CGrowBuffer&) = delete;
    void Swap(CGrowBuffer& other) {
        data_.swap(other.data_);
        std::swap(capacity_, other.capacity_);
    }

    char* Data() { return data_.get(); }
    const char* Data() const { return data_.get(); }
    size_t Capacity() const { return capacity_; }

    // Makes room for at least `needed` bytes, keeping the first `keep` bytes. The new capacity is
    // at least twice the old one (capped at `limit`, never below `needed`), so a stream of growing
    // frames copies each byte a bounded number of times. False when the memory is not there; the
    // buffer is then unchanged.
    bool Reserve(size_t needed, size_t keep, size_t limit = static_cast<size_t>(-1));

    // Drops the contents and starts again with `capacity` bytes (none when 0). False when the
    // memory is not there; the buffer is then empty.
    bool Reset(size_t capacity);

private:
    std::unique_ptr<char[]> data_;
    size_t capacity_ = 0;
};

}  // namespace qvNet
