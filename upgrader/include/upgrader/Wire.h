// The update server's wire format (integers little-endian, texts in GBK, NUL-padded).
//
// Request, always 47 bytes: type letter ('L', 'V', 'U', 'N', 'O'), field-2 number (u16), resume
// offset (u32, 'U' and 'N' only), version text (20 bytes: the script version for 'L', the client
// version for 'V'), user (20 bytes).
//
// Reply to 'L' and 'V': type letter, size (i32), then a text up to its NUL; the whole reply, NUL
// included, lies within 1029 bytes and may come in several receives.
//
// Records answering 'U' and 'N': type letter, queue position (u32: clients waiting ahead), payload
// length (i32, 0 allowed), payload. The decoder reads a header once its 9 bytes are there and hands
// the payload on as it arrives, so that it never holds more than one header and what one receive
// brought, whatever length a record announces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace upgrader {

inline constexpr size_t kRequestSize = 47;
inline constexpr size_t kTextFieldSize = 20;
inline constexpr size_t kReplyLimit = 1029;
inline constexpr size_t kRecordHeaderSize = 9;
inline constexpr size_t kReceiveSize = 10240;

using Request = std::array<char, kRequestSize>;

// The request; version and user are GBK texts, cut at 20 bytes (a 20-byte text has no NUL).
Request BuildRequest(char type,
                     int number,
                     uint32_t offset,
                     const std::string& versionGbk,
                     const std::string& userGbk);

struct UpdateReply {
    char Type = 0;
    int32_t Size = 0;
    std::string Text;  // GBK, without the NUL
};

// Reads one reply across receives.
class ReplyReader {
public:
    enum class Status {
        kNeedMore,  // no NUL yet, and the limit is not reached
        kDone,      // the reply is complete; bytes after the NUL were not taken
        kTooLong,   // 1029 bytes without a NUL: there is no reply
    };

    // Takes bytes up to the reply's NUL; *used tells how many of size were taken.
    Status Feed(const char* data, size_t size, size_t* used);
    // How many more bytes the reply may have at most.
    size_t Room() const { return kReplyLimit - held_.size(); }
    const UpdateReply& Reply() const { return reply_; }

private:
    std::string held_;
    UpdateReply reply_;
    bool done_ = false;
};

// Decodes the records of one download.
class RecordDecoder {
public:
    enum class Status {
        kOk,
        kNegativeLength,  // a record announced a length below 0
        kPastSize,        // a record of the download's letter runs past the announced size
        kWriteFailed,     // the sink refused the payload
    };
    // Takes payload bytes of the download's letter; false stops the download.
    using Sink = std::function<bool(const char* data, size_t size)>;

    // letter: 'U' or 'N'; wanted: the bytes the download still needs (announced size minus the
    // bytes on disk).
    RecordDecoder(char letter, int64_t wanted, Sink sink = nullptr);

    // Decodes everything given; stops at the first error, or once the wanted bytes are complete
    // (what follows them is not read).
    Status Feed(const char* data, size_t size);
    // As Feed for one receive held in buffer, but the download's payload is not handed to the sink:
    // it is moved to the front of buffer (it only ever moves forward), *payload telling its size,
    // so that one receive is written with one call.
    Status FeedInPlace(char* buffer, size_t size, size_t* payload);

    bool Complete() const { return written_ >= wanted_; }
    int64_t Written() const { return written_; }
    // The queue position of the latest header.
    uint32_t Queue() const { return queue_; }

private:
    char letter_;
    int64_t wanted_;
    Sink sink_;
    std::array<char, kRecordHeaderSize> header_{};
    size_t header_held_ = 0;
    int64_t payload_left_ = 0;  // of the record being read
    bool payload_ours_ = false;
    int64_t written_ = 0;
    uint32_t queue_ = 0;
};

}  // namespace upgrader
