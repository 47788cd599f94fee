#include "link/PayloadDecoder.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace qvNet {

bool CPayloadDecoder::ResetPayloadBuffer(size_t capacity) {
    payloadFirst_ = capacity;
    return payload_.Reset(capacity);
}

bool CPayloadDecoder::ResetInflateBuffer(size_t capacity) {
    inflateFirst_ = capacity;
    return gzip_.ResetOutput(capacity);
}

void CPayloadDecoder::ReleaseOversized() {
    smallFrames_ = lastLarge_ ? 0 : std::min(smallFrames_ + 1, kFramesBeforeRelease);
    lastLarge_ = false;
    if (smallFrames_ < kFramesBeforeRelease) {
        return;  // large frames may keep coming: the memory is kept for them
    }
    bool released = false;
    if (payload_.Capacity() > kKeptBufferBytes) {
        payload_.Reset(payloadFirst_);
        released = true;
    }
    if (gzip_.Capacity() > kKeptBufferBytes) {
        gzip_.ResetOutput(inflateFirst_);
        released = true;
    }
    if (released) {
        data_ = nullptr;
        size_ = 0;
    }
}

void CPayloadDecoder::ReleaseInflated() {
    if (gzip_.Capacity() <= kKeptBufferBytes) {
        return;
    }
    if (data_ == gzip_.Data()) {
        data_ = nullptr;
        size_ = 0;
    }
    gzip_.ResetOutput(inflateFirst_);
}

CPayloadDecoder::EResult CPayloadDecoder::Decode(uint16_t flags,
                                                 const char* payload,
                                                 size_t length,
                                                 CGrowBuffer* frame) {
    data_ = nullptr;
    size_ = 0;
    ignored_ = 0;
    fromFrame_ = false;
    lastLarge_ = length >= kKeptBufferBytes;
    const bool rc4 = (flags & FRAME_RC4) != 0;
    if (rc4 && !(key_ && key_->IsValid())) {
        return EResult::kNoKey;
    }
    if (flags & FRAME_GZIP) {
        switch (gzip_.Decode(payload, length)) {
            case CGzipReader::EResult::kDecoded:
                data_ = gzip_.Data();
                size_ = gzip_.Size();
                lastLarge_ = lastLarge_ || size_ >= kKeptBufferBytes;
                ignored_ = gzip_.Ignored();
                if (rc4) {
                    key_->Apply(data_, data_, size_);
                }
                return EResult::kOk;
            case CGzipReader::EResult::kNotGzip:
                break;  // taken as it came
            case CGzipReader::EResult::kDataError:
                return EResult::kGzipError;
            case CGzipReader::EResult::kTooLarge:
                return EResult::kGzipTooLarge;
        }
    }
    const char* const frameData = frame != nullptr ? frame->Data() : nullptr;
    if (frameData != nullptr && std::less_equal<const char*>()(frameData, payload) &&
        static_cast<size_t>(payload - frameData) + length <= frame->Capacity()) {
        // The caller's own buffer: no copy. One more byte for the closing zero is there but for a
        // frame that ended exactly at the end of its buffer.
        const size_t offset = static_cast<size_t>(payload - frameData);
        if (!frame->Reserve(offset + length + 1, offset + length)) {
            return EResult::kNoMemory;
        }
        data_ = frame->Data() + offset;
        if (rc4) {
            key_->Apply(data_, data_, length);
        }
        data_[length] = 0;
        size_ = length;
        fromFrame_ = true;
        return EResult::kOk;
    }
    // Copied (or deciphered on the way) into the link's own buffer: the source is the reassembly
    // buffer, which later bytes of the same link may move while the callback still reads.
    if (!payload_.Reserve(length + 1, 0)) {
        return EResult::kNoMemory;
    }
    data_ = payload_.Data();
    if (rc4) {
        key_->Apply(payload, data_, length);
    } else if (length > 0) {
        std::memcpy(data_, payload, length);
    }
    data_[length] = 0;
    size_ = length;
    return EResult::kOk;
}

const char* PayloadErrorText(CPayloadDecoder::EResult result) {
    switch (result) {
        case CPayloadDecoder::EResult::kOk:
            return "ok";
        case CPayloadDecoder::EResult::kGzipError:
            return "gzip数据错误";
        case CPayloadDecoder::EResult::kGzipTooLarge:
            return "解压后超过上限";
        case CPayloadDecoder::EResult::kNoKey:
            return "无RC4密钥";
        case CPayloadDecoder::EResult::kNoMemory:
            return "内存不足";
    }
    return "";
}

}  // namespace qvNet
