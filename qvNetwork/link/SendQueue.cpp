#include "link/SendQueue.h"

#include <cstring>

namespace qvNet {

bool CSendQueue::MakeRoom(size_t needed) {
    if (buffer_.Capacity() - end_ >= needed) {
        return true;
    }
    const size_t pending = end_ - begin_;
    // Move the unsent rest to the front only when that moves no more than it frees; otherwise
    // growing (which copies it once anyway) keeps a slowly draining socket from costing a move
    // of the whole queue per frame.
    if (begin_ >= pending && buffer_.Capacity() - pending >= needed) {
        std::memmove(buffer_.Data(), buffer_.Data() + begin_, pending);
        begin_ = 0;
        end_ = pending;
        return true;
    }
    CGrowBuffer grown;
    const size_t doubled = 2 * buffer_.Capacity();
    if (!grown.Reset(pending + needed > doubled ? pending + needed : doubled)) {
        return false;
    }
    if (pending > 0) {
        std::memcpy(grown.Data(), buffer_.Data() + begin_, pending);
    }
    buffer_.Swap(grown);
    begin_ = 0;
    end_ = pending;
    return true;
}

CSendQueue::EPush CSendQueue::Push(const char* payload,
                                   size_t length,
                                   uint16_t msgType,
                                   uint16_t flags,
                                   const CRc4Key* key) {
    if (length > kMaxFramePayload) {
        return EPush::kTooLarge;
    }
    const bool rc4 = (flags & FRAME_RC4) != 0;
    if (rc4 && !(key && key->IsValid())) {
        return EPush::kNoKey;
    }
    const size_t frameLen = kFrameHeaderSize + length;
    if (PendingSize() + frameLen > maxQueued_) {
        return EPush::kTooLarge;
    }
    if (Empty()) {
        begin_ = end_ = 0;
    }
    if (!MakeRoom(frameLen)) {
        return EPush::kNoMemory;
    }
    char* frame = buffer_.Data() + end_;
    WriteFrameHeader(frame, static_cast<uint32_t>(length), msgType, flags);
    if (rc4) {
        key->Apply(payload, frame + kFrameHeaderSize, length);
    } else if (length > 0) {
        std::memcpy(frame + kFrameHeaderSize, payload, length);
    }
    end_ += frameLen;
    frames_.push_back({consumed_ + PendingSize(), msgType == FRAME_HEARTBEAT});
    return EPush::kQueued;
}

int CSendQueue::Consume(size_t count) {
    if (count > PendingSize()) {
        count = PendingSize();
    }
    begin_ += count;
    consumed_ += count;
    int heartbeats = 0;
    while (firstFrame_ < frames_.size() && frames_[firstFrame_].End <= consumed_) {
        heartbeats += frames_[firstFrame_].Heartbeat ? 1 : 0;
        ++firstFrame_;
    }
    if (firstFrame_ == frames_.size()) {
        frames_.clear();
        firstFrame_ = 0;
    } else if (firstFrame_ >= 1024 && firstFrame_ * 2 >= frames_.size()) {
        // A socket that never empties the queue: drop the records of written frames now and then.
        frames_.erase(frames_.begin(), frames_.begin() + static_cast<ptrdiff_t>(firstFrame_));
        firstFrame_ = 0;
    }
    return heartbeats;
}

void CSendQueue::Clear() {
    consumed_ += PendingSize();
    begin_ = end_ = 0;
    frames_.clear();
    firstFrame_ = 0;
    buffer_.Reset(0);
}

}  // namespace qvNet
