// Cuts a received byte stream back into frames.
//
// Every chunk is appended to one buffer; frames are taken from a read offset, so handing out a
// frame never moves the bytes behind it. The unread rest (a partial frame) is moved to the front
// only when a new chunk would not fit behind it. A frame announced larger than the buffer gets
// room for itself and one more read at once, so its bytes are copied once and the read that ends
// it does not make the buffer grow again. The buffer is kept while it stays within
// kKeptBufferBytes; past that, it goes back to its first size (or to what the next frame needs)
// once kFramesBeforeRelease frames in a row after the last large one did not need it.
//
// A frame larger than kKeptBufferBytes is not copied out: before it is visited, the buffer that
// holds it is set apart (the bytes behind it move to a fresh small buffer), so the visitor may
// take it with TakeFrame and read or change the payload in place for as long as it likes. What it
// does not take comes back to the splitter after the visit; GiveBack returns a taken one, so the
// next large frame is received into the same memory.
//
// Re-entrance: the visitor may run a nested event loop in which the same link receives more
// bytes. A Feed made while another Feed of the same splitter is visiting only appends; the outer
// Feed delivers those frames too, in order, once its visitor returns.
#pragma once

#include <algorithm>

#include <cstddef>
#include <cstdint>

#include "link/FrameHeader.h"
#include "link/GrowBuffer.h"

namespace qvNet {

class CFrameSplitter {
public:
    enum class EFeed {
        kOk,        // every whole frame was visited; a partial one waits for more bytes
        kStopped,   // a visitor returned false
        kTooLarge,  // a frame announced more than the cap; everything held was dropped
        kNoMemory,  // the buffer could not grow; everything held was dropped
    };

    explicit CFrameSplitter(uint32_t maxPayload = kMaxFramePayload) : maxPayload_(maxPayload) {}

    // Drops every held byte and starts with a buffer of `capacity` bytes (0: none until the first
    // chunk), the size it goes back to after a large frame. Allowed from inside a visitor, which
    // must then return false.
    bool Reset(size_t capacity);

    size_t Held() const { return end_ - begin_; }
    size_t Capacity() const { return buffer_.Capacity(); }
    uint32_t MaxPayload() const { return maxPayload_; }

    // Appends the chunk, then calls visit(const SNetFrameHeader&, const char* payload) -> bool for
    // each whole frame in order. The payload pointer is valid only until the visitor does
    // something that may feed or reset this splitter, so a visitor copies it first (or takes the
    // buffer of a large frame with TakeFrame). A visitor
    // returns false only when the splitter was reset or destroyed meanwhile: Feed then returns
    // kStopped at once without touching the splitter again.
    template <class Visitor>
    EFeed Feed(const char* data, size_t length, Visitor&& visit) {
        if (!Append(data, length)) {
            return EFeed::kNoMemory;
        }
        if (visiting_) {
            return EFeed::kOk;
        }
        visiting_ = true;
        for (;;) {
            const size_t held = end_ - begin_;
            if (held < kFrameHeaderSize) {
                break;
            }
            const char* frame = buffer_.Data() + begin_;
            const uint32_t dataLen = ReadFrameDataLen(frame);
            if (dataLen > maxPayload_) {
                Drop();
                return EFeed::kTooLarge;
            }
            const size_t frameLen = kFrameHeaderSize + dataLen;
            if (held < frameLen) {
                if (!MakeRoomForFrame(frameLen)) {
                    Drop();
                    return EFeed::kNoMemory;
                }
                break;
            }
            begin_ += frameLen;
            const bool large = frameLen > kKeptBufferBytes;
            smallFrames_ = large ? 0 : std::min(smallFrames_ + 1, kFramesBeforeRelease);
            if (large) {
                SetFrameApart();
            }
            if (!visit(ReadFrameHeader(frame), frame + kFrameHeaderSize)) {
                return EFeed::kStopped;
            }
            if (apart_.Data() != nullptr) {  // not taken: the memory serves the next frames
                GiveBack(apart_);
                apart_.Reset(0);
            }
        }
        ShrinkIfOversized();
        visiting_ = false;
        return EFeed::kOk;
    }

    // From inside a visitor, for the frame being visited: when it is a large frame set apart, its
    // buffer goes to `out` (whatever `out` held is dropped) and the payload pointer stays valid in
    // it. False (out untouched) for a frame that lies in the shared buffer.
    bool TakeFrame(CGrowBuffer& out);

    // Hands back a buffer taken with TakeFrame once its payload has been read: it becomes the
    // splitter's buffer (with the bytes held meanwhile) when it is the larger of the two and the
    // splitter is open (not Reset to no buffer); otherwise it is left to the caller to drop.
    void GiveBack(CGrowBuffer& buffer);

private:
    // Moves the bytes behind the frame just passed to a fresh buffer, so that the frame's own
    // buffer can be handed to the visitor. Without memory for that, the frame stays shared.
    void SetFrameApart();
    bool Append(const char* data, size_t length);
    // Room for a whole frame of frameLen bytes from the read offset on, so that its remaining
    // bytes are copied once and never moved again.
    bool MakeRoomForFrame(size_t frameLen);
    // Gives back a buffer grown past kKeptBufferBytes once small frames have followed the large.
    void ShrinkIfOversized();
    void Compact();
    void Drop();

    CGrowBuffer buffer_;
    CGrowBuffer apart_;  // the large frame being visited, until the visitor takes it
    size_t begin_ = 0;   // read offset: first byte not yet handed out
    size_t end_ = 0;     // bytes written
    size_t firstCapacity_ = 0;
    bool open_ = true;  // false after a Reset to no buffer: a handed-back buffer is not kept
    bool visiting_ = false;
    int smallFrames_ = kFramesBeforeRelease;  // frames in a row within kKeptBufferBytes
    const uint32_t maxPayload_;
};

}  // namespace qvNet
