#include "link/FrameSplitter.h"

#include <algorithm>
#include <cstring>

namespace qvNet {

namespace {

// Room for a frame of frameLen bytes: the frame and, for a large one, one more socket read (32 KiB
// at most) behind it, where the read that ends the frame puts the start of the next.
constexpr size_t kReadSlack = 64 * 1024;

size_t RoomFor(size_t frameLen) {
    return frameLen + std::min(frameLen, kReadSlack);
}

}  // namespace

bool CFrameSplitter::Reset(size_t capacity) {
    apart_.Reset(0);
    begin_ = end_ = 0;
    visiting_ = false;
    firstCapacity_ = capacity;
    open_ = capacity > 0;
    return buffer_.Reset(capacity);
}

void CFrameSplitter::Drop() {
    apart_.Reset(0);
    begin_ = end_ = 0;
    visiting_ = false;
}

void CFrameSplitter::SetFrameApart() {
    const size_t held = end_ - begin_;
    CGrowBuffer rest;
    if (!rest.Reset(std::max(held, firstCapacity_))) {
        return;
    }
    if (held > 0) {
        std::memcpy(rest.Data(), buffer_.Data() + begin_, held);
    }
    apart_.Swap(buffer_);
    buffer_.Swap(rest);
    begin_ = 0;
    end_ = held;
}

bool CFrameSplitter::TakeFrame(CGrowBuffer& out) {
    if (apart_.Data() == nullptr) {
        return false;
    }
    out.Swap(apart_);
    apart_.Reset(0);
    return true;
}

void CFrameSplitter::GiveBack(CGrowBuffer& buffer) {
    const size_t held = end_ - begin_;
    if (!open_ || buffer.Capacity() <= buffer_.Capacity() || buffer.Capacity() < held) {
        return;
    }
    if (held > 0) {
        std::memcpy(buffer.Data(), buffer_.Data() + begin_, held);
    }
    buffer_.Swap(buffer);
    begin_ = 0;
    end_ = held;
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
        // Doubling keeps a run of growing small frames cheap; the limit keeps it from overshooting
        // what one capped frame plus a chunk needs, and a buffer already past the kept size grows
        // by what this chunk needs and one more read only.
        size_t limit = kFrameHeaderSize + size_t{maxPayload_} + end_ + length;
        if (buffer_.Capacity() >= kKeptBufferBytes) {
            limit = std::min(limit, end_ + length + kReadSlack);
        }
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
    // The announced frame and one read: it is at most the cap, and doubling past it would waste up
    // to another cap's worth of memory on one link.
    return buffer_.Reserve(RoomFor(frameLen), end_, RoomFor(frameLen));
}

void CFrameSplitter::ShrinkIfOversized() {
    if (buffer_.Capacity() <= kKeptBufferBytes || smallFrames_ < kFramesBeforeRelease) {
        return;
    }
    const size_t held = end_ - begin_;
    size_t needed = held;
    if (held >= kFrameHeaderSize) {  // a partial frame waits: keep room for all of it
        needed =
            std::max(held, RoomFor(kFrameHeaderSize + ReadFrameDataLen(buffer_.Data() + begin_)));
    }
    const size_t target = std::max(needed, firstCapacity_);
    if (target < buffer_.Capacity()) {
        Compact();
        buffer_.Shrink(target, held);  // without the memory for a copy, the buffer stays as it is
    }
}

}  // namespace qvNet
