// The link's first-in first-out queue of whole frames waiting for the socket.
//
// Frames lie end to end in one buffer, so a flush hands the socket everything queued in one call.
// A frame leaves the queue only when the socket has accepted all of its bytes; a part it accepted
// is remembered, and the rest goes first on the next flush.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/FrameHeader.h"
#include "link/GrowBuffer.h"
#include "link/Rc4.h"

namespace qvNet {

// Bound on the bytes a link keeps queued: a socket that never drains must not take all memory.
constexpr size_t kMaxQueuedBytes = 4 * (kFrameHeaderSize + size_t{kMaxFramePayload});

class CSendQueue {
public:
    enum class EPush {
        kQueued,
        kTooLarge,  // the payload passes the frame cap, or the queue is full
        kNoKey,     // FRAME_RC4 without a valid key: nothing is sent in clear instead
        kNoMemory,
    };

    explicit CSendQueue(size_t maxQueued = kMaxQueuedBytes) : maxQueued_(maxQueued) {}

    // Appends one frame: the header, then the payload, enciphered on the way into the queue when
    // flags has FRAME_RC4. The caller's bytes are only read.
    EPush Push(const char* payload,
               size_t length,
               uint16_t msgType,
               uint16_t flags,
               const CRc4Key* key);

    bool Empty() const { return begin_ == end_; }
    size_t Frames() const { return frames_.size() - firstFrame_; }
    // Every byte not yet accepted by the socket, oldest first.
    const char* Pending() const { return buffer_.Data() + begin_; }
    size_t PendingSize() const { return end_ - begin_; }

    // The socket accepted count bytes from Pending(). Returns how many heartbeat frames
    // (FRAME_HEARTBEAT) were thereby written whole.
    int Consume(size_t count);

    // Drops every queued frame and frees the buffer.
    void Clear();

private:
    struct SFrameEnd {
        uint64_t End;  // position in the stream of every byte ever queued
        bool Heartbeat;
    };

    bool MakeRoom(size_t needed);

    CGrowBuffer buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    uint64_t consumed_ = 0;  // stream position of Pending()
    // Frames still queued are frames_[firstFrame_...]; the vector is emptied, not shrunk, when
    // they are all gone, so steady sending allocates nothing.
    std::vector<SFrameEnd> frames_;
    size_t firstFrame_ = 0;
    const size_t maxQueued_;
};

}  // namespace qvNet
