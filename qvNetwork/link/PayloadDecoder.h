// Turns a received frame's payload into what the data callback gets: gzip undone first, then RC4,
// always followed by one zero byte that the length does not count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/FrameHeader.h"
#include "link/GrowBuffer.h"
#include "link/GzipReader.h"
#include "link/Rc4.h"

namespace qvNet {

class CPayloadDecoder {
public:
    enum class EResult {
        kOk,
        kGzipError,     // damaged gzip data: the frame is dropped
        kGzipTooLarge,  // the gzip output would pass the cap: the frame is dropped
        kNoKey,         // FRAME_RC4 without a valid key: the frame cannot be read
        kNoMemory,
    };

    explicit CPayloadDecoder(size_t maxOutput = kMaxFramePayload) : gzip_(maxOutput) {}

    // The key shared by every link of the module (null: RC4 frames cannot be read).
    void SetKey(std::shared_ptr<const CRc4Key> key) { key_ = std::move(key); }
    const std::shared_ptr<const CRc4Key>& Key() const { return key_; }

    // Start the payload and inflate buffers with `capacity` bytes, the size each goes back to
    // after a large frame.
    bool ResetPayloadBuffer(size_t capacity);
    bool ResetInflateBuffer(size_t capacity);

    // On kOk, Data() and Size() hold the plain payload until the next Decode, reset or release.
    // Without `frame` the source bytes are only read and the payload is copied (or inflated) into
    // the decoder's buffers. With it (the buffer the payload lies in, the caller's own), a payload
    // that is not gzip is deciphered in place and delivered from there: FromFrame() is then true
    // and the payload lives as long as the caller keeps that buffer.
    EResult Decode(uint16_t flags,
                   const char* payload,
                   size_t length,
                   CGrowBuffer* frame = nullptr);

    char* Data() const { return data_; }
    size_t Size() const { return size_; }
    // Bytes after the gzip content of the last kOk that were no gzip member: ignored.
    size_t Ignored() const { return ignored_; }
    // The last kOk's payload lies in the frame's own buffer (not in the decoder's).
    bool FromFrame() const { return fromFrame_; }

    // Once a frame is done: a buffer grown past kKeptBufferBytes goes back to its first size when
    // kFramesBeforeRelease frames in a row since the last large one were small.
    void ReleaseOversized();

    // The payload inflated last has been read (or given up): an inflate buffer grown past
    // kKeptBufferBytes goes back to its first size at once.
    void ReleaseInflated();

private:
    std::shared_ptr<const CRc4Key> key_;
    CGzipReader gzip_;
    CGrowBuffer payload_;
    size_t payloadFirst_ = 0;
    size_t inflateFirst_ = 0;
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t ignored_ = 0;
    bool fromFrame_ = false;
    bool lastLarge_ = false;                  // the last frame needed more than the kept size
    int smallFrames_ = kFramesBeforeRelease;  // frames in a row within kKeptBufferBytes
};

// Why a frame was dropped, for the link's log line.
const char* PayloadErrorText(CPayloadDecoder::EResult result);

}  // namespace qvNet
