#include "link/FrameSplitter.h"

#include <cstring>

namespace qvNet {

bool CFrameSplitter::Reset(size_t capacity) {
    begin_ = end_ = 0;
    visiting_ = false;
    return buffer_.Reset(capacity);
}

void CFrameSplitter::Drop() {
    begin_ = end_ = 0;
    visiting_ = false;
}

void CFrameSplitter::Compact() {
    const size_t held = end_ - begin_;
    if (begin_ > 0 && held > 0) {
        std::memmove(buffer_.Data(), buffer_.Data() + begin_, held);
    }
    begin_ = 0;
    end_ = held;
}

bool CFrameSplitter::Append(const char* data, size_t length) {
    if (begin_ == end_) {
        begin_ = end_ = 0;
    }
    if (length == 0) {
        return true;
    }
    if (buffer_.Capacity() - end_ < length) {
        Compact();
        // The limit keeps doubling from overshooting what one capped frame plus a chunk needs.
        const size_t limit = kFrameHeaderSize + size_t{maxPayload_} + end_ + length;
        if (!buffer_.Reserve(end_ + length, end_, limit)) {
            Drop();
            return false;
        }
    }
    std::memcpy(buffer_.Data() + end_, data, length);
    end_ += length;
    return true;
}

bool CFrameSplitter::MakeRoomForFrame(size_t frameLen) {
    if (buffer_.Capacity() - begin_ >= frameLen) {
        return true;
    }
    Compact();
    // Exactly the announced frame: it is at most the cap, and doubling past it would waste up to
    // another cap's worth of memory on one link.
    return buffer_.Reserve(frameLen, end_, frameLen);
}

}  // namespace qvNet
