// A byte buffer that is kept and grows as frames need it, so that a run of frames of similar size
// allocates nothing; its owner gives it back once it has grown past kKeptBufferBytes for large
// frames and kFramesBeforeRelease smaller ones have followed.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace qvNet {

// A receive buffer larger than this is not kept for long: one large answer must not hold its
// memory for the rest of the session.
constexpr size_t kKeptBufferBytes = 256 * 1024;
// ... but it is kept while large frames keep coming (fresh pages for every large answer cost far
// more than the copy into them): it goes back once this many frames in a row did not need it.
constexpr int kFramesBeforeRelease = 8;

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

    // Moves the first `keep` bytes into a buffer of `capacity` bytes (at least `keep`), to give
    // memory back. False when the memory is not there; the buffer is then unchanged.
    bool Shrink(size_t capacity, size_t keep);

    // Drops the contents and starts again with `capacity` bytes (none when 0). False when the
    // memory is not there; the buffer is then empty.
    bool Reset(size_t capacity);

private:
    std::unique_ptr<char[]> data_;
    size_t capacity_ = 0;
};

}  // namespace qvNet
