#include "link/GrowBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qvNet {

bool CGrowBuffer::Reserve(size_t needed, size_t keep, size_t limit) {
    if (needed <= capacity_) {
        return true;
    }
    const size_t doubled = capacity_ > limit / 2 ? limit : capacity_ * 2;
    const size_t capacity = std::max(needed, doubled);
    // Uninitialised on purpose: the bytes are always written before they are read.
    std::unique_ptr<char[]> grown(new (std::nothrow) char[capacity]);
    if (!grown) {
        return false;
    }
    if (keep > 0) {
        std::memcpy(grown.get(), data_.get(), std::min(keep, capacity_));
    }
    data_ = std::move(grown);
    capacity_ = capacity;
    return true;
}

bool CGrowBuffer::Shrink(size_t capacity, size_t keep) {
    keep = std::min(keep, capacity_);
    capacity = std::max(capacity, keep);
    if (capacity >= capacity_) {
        return true;
    }
    std::unique_ptr<char[]> smaller(capacity > 0 ? new (std::nothrow) char[capacity] : nullptr);
    if (capacity > 0 && !smaller) {
        return false;
    }
    if (keep > 0) {
        std::memcpy(smaller.get(), data_.get(), keep);
    }
    data_ = std::move(smaller);
    capacity_ = capacity;
    return true;
}

bool CGrowBuffer::Reset(size_t capacity) {
    data_.reset();
    capacity_ = 0;
    if (capacity == 0) {
        return true;
    }
    data_.reset(new (std::nothrow) char[capacity]);
    if (!data_) {
        return false;
    }
    capacity_ = capacity;
    return true;
}

}  // namespace qvNet
