#include "upgrader/Wire.h"

#include <algorithm>
#include <cstring>

namespace upgrader {
namespace {

void PutLittle(char* at, uint32_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

uint32_t GetLittle(const char* at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    }
    return value;
}

void PutText(char* at, const std::string& text) {
    std::memcpy(at, text.data(), std::min(text.size(), kTextFieldSize));
}

}  // namespace

Request BuildRequest(char type,
                     int number,
                     uint32_t offset,
                     const std::string& versionGbk,
                     const std::string& userGbk) {
    Request request{};
    request[0] = type;
    PutLittle(&request[1], static_cast<uint32_t>(number) & 0xFFFF, 2);
    PutLittle(&request[3], offset, 4);
    PutText(&request[7], versionGbk);
    PutText(&request[27], userGbk);
    return request;
}

ReplyReader::Status ReplyReader::Feed(const char* data, size_t size, size_t* used) {
    *used = 0;
    if (done_) {
        return Status::kDone;
    }
    const size_t take = std::min(size, Room());
    // The text's NUL lies behind the 5 bytes of type and size, which may hold zero bytes.
    const size_t from = held_.size() < 5 ? 5 - held_.size() : 0;
    const void* nul = from < take ? std::memchr(data + from, '\0', take - from) : nullptr;
    const size_t end =
        nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - data) + 1 : take;
    held_.append(data, end);
    *used = end;
    if (nul == nullptr) {
        return held_.size() >= kReplyLimit ? Status::kTooLong : Status::kNeedMore;
    }
    reply_.Type = held_[0];
    reply_.Size = static_cast<int32_t>(GetLittle(&held_[1]));
    reply_.Text = held_.substr(5, held_.size() - 6);
    done_ = true;
    return Status::kDone;
}

RecordDecoder::RecordDecoder(char letter, int64_t wanted, Sink sink)
    : letter_(letter), wanted_(wanted), sink_(std::move(sink)) {}

RecordDecoder::Status RecordDecoder::FeedInPlace(char* buffer, size_t size, size_t* payload) {
    size_t filled = 0;
    Sink saved = std::move(sink_);
    sink_ = [buffer, &filled](const char* data, size_t bytes) {
        if (data != buffer + filled) {
            std::memmove(buffer + filled, data, bytes);
        }
        filled += bytes;
        return true;
    };
    const Status status = Feed(buffer, size);
    sink_ = std::move(saved);
    *payload = filled;
    return status;
}

RecordDecoder::Status RecordDecoder::Feed(const char* data, size_t size) {
    while (size > 0 && !Complete()) {
        if (payload_left_ > 0) {
            const size_t take =
                static_cast<size_t>(std::min<int64_t>(payload_left_, static_cast<int64_t>(size)));
            if (payload_ours_) {
                if (!sink_ || !sink_(data, take)) {
                    return Status::kWriteFailed;
                }
                written_ += static_cast<int64_t>(take);
            }
            payload_left_ -= static_cast<int64_t>(take);
            data += take;
            size -= take;
            continue;
        }
        const size_t take = std::min(kRecordHeaderSize - header_held_, size);
        std::memcpy(header_.data() + header_held_, data, take);
        header_held_ += take;
        data += take;
        size -= take;
        if (header_held_ < kRecordHeaderSize) {
            break;
        }
        header_held_ = 0;
        queue_ = GetLittle(&header_[1]);
        const auto length = static_cast<int32_t>(GetLittle(&header_[5]));
        if (length < 0) {
            return Status::kNegativeLength;
        }
        payload_ours_ = header_[0] == letter_;
        if (payload_ours_ && written_ + length > wanted_) {
            return Status::kPastSize;
        }
        payload_left_ = length;
    }
    return Status::kOk;
}

}  // namespace upgrader
