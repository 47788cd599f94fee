#include "link/GzipReader.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace qvNet {

namespace {

constexpr uint8_t kMagic0 = 0x1F;
constexpr uint8_t kMagic1 = 0x8B;
constexpr uint8_t kMethodDeflate = 8;
constexpr uint8_t kFlagHcrc = 0x02;
constexpr uint8_t kFlagExtra = 0x04;
constexpr uint8_t kFlagName = 0x08;
constexpr uint8_t kFlagComment = 0x10;
constexpr uint8_t kFlagsReserved = 0xE0;
constexpr size_t kFixedHeader = 10;
constexpr size_t kTrailer = 8;
// Deflate cannot expand its input by more than about 1032 to 1: the bound of an honest output.
constexpr size_t kMaxDeflateRatio = 1032;

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool HasMagic(const uint8_t* p, size_t length) {
    return length >= 2 && p[0] == kMagic0 && p[1] == kMagic1;
}

// Skips a zero-terminated field starting at *pos; false when the input ends first.
bool SkipZeroTerminated(const uint8_t* p, size_t length, size_t* pos) {
    const void* zero = std::memchr(p + *pos, 0, length - *pos);
    if (zero == nullptr) {
        return false;
    }
    *pos = static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) + 1;
    return true;
}

}  // namespace

EGzipHeader ReadGzipHeader(const uint8_t* p, size_t length, size_t* headerLength) {
    if (length < 2) {
        return length == 1 && p[0] != kMagic0 ? EGzipHeader::kBad : EGzipHeader::kTruncated;
    }
    if (!HasMagic(p, length)) {
        return EGzipHeader::kBad;
    }
    if (length < kFixedHeader) {
        return EGzipHeader::kTruncated;
    }
    const uint8_t flags = p[3];
    if (p[2] != kMethodDeflate || (flags & kFlagsReserved) != 0) {
        return EGzipHeader::kBad;
    }
    // Modification time, extra flags and operating system are not used.
    size_t pos = kFixedHeader;
    if (flags & kFlagExtra) {
        if (length - pos < 2) {
            return EGzipHeader::kTruncated;
        }
        const size_t extra = size_t{p[pos]} | size_t{p[pos + 1]} << 8;
        pos += 2;
        if (length - pos < extra) {
            return EGzipHeader::kTruncated;
        }
        pos += extra;
    }
    if ((flags & kFlagName) && !SkipZeroTerminated(p, length, &pos)) {
        return EGzipHeader::kTruncated;
    }
    if ((flags & kFlagComment) && !SkipZeroTerminated(p, length, &pos)) {
        return EGzipHeader::kTruncated;
    }
    if (flags & kFlagHcrc) {
        // Skipped unread: a sender's header CRC is no reason to refuse the content, whose own
        // CRC-32 is checked.
        if (length - pos < 2) {
            return EGzipHeader::kTruncated;
        }
        pos += 2;
    }
    *headerLength = pos;
    return EGzipHeader::kOk;
}

struct CGzipReader::Inflater {
    z_stream stream{};
    bool ready = false;

    ~Inflater() {
        if (ready) {
            inflateEnd(&stream);
        }
    }
};

CGzipReader::CGzipReader(size_t maxOutput) : maxOutput_(maxOutput) {}

CGzipReader::~CGzipReader() = default;

bool CGzipReader::ResetOutput(size_t capacity) {
    size_ = 0;
    return out_.Reset(capacity);
}

bool CGzipReader::Grow(size_t more) {
    // The output may run one byte past the cap (that byte tells that the cap was passed), and one
    // zero byte always follows it.
    const size_t most = maxOutput_ + 1;
    const size_t wanted = std::min(size_ + std::max<size_t>(more, 1), most) + 1;
    return out_.Reserve(wanted, size_, most + 1);
}

CGzipReader::EResult CGzipReader::Decode(const char* data, size_t length) {
    size_ = 0;
    ignored_ = 0;
    const auto* in = reinterpret_cast<const uint8_t*>(data);
    if (!HasMagic(in, length)) {
        return EResult::kNotGzip;
    }
    EResult result = EResult::kDataError;
    if (length <= UINT_MAX) {  // zlib counts input in unsigned int
        if (!inflater_) {
            inflater_ = std::make_unique<Inflater>();
        }
        if (!inflater_->ready) {
            inflater_->ready = inflateInit2(&inflater_->stream, -MAX_WBITS) == Z_OK;
        }
        if (inflater_->ready) {
            result = DecodeMembers(in, length);
        }
    }
    if (result != EResult::kDecoded) {
        size_ = 0;
        ignored_ = 0;
    }
    if (out_.Capacity() > size_ || Grow(1)) {
        out_.Data()[size_] = 0;
    }
    return result;
}

CGzipReader::EResult CGzipReader::DecodeMembers(const uint8_t* in, size_t length) {
    z_stream& stream = inflater_->stream;
    // The last member's size field sizes the output at once for the usual single member; deflate's
    // ratio bounds it, so a lying field cannot make a small payload reserve much.
    if (length >= kFixedHeader + kTrailer) {
        const size_t hint = std::min<size_t>(Le32(in + length - 4), length * kMaxDeflateRatio);
        if (!Grow(hint)) {
            return EResult::kTooLarge;
        }
    }
    size_t pos = 0;
    for (;;) {
        size_t headerLength = 0;
        if (ReadGzipHeader(in + pos, length - pos, &headerLength) != EGzipHeader::kOk) {
            return EResult::kDataError;
        }
        pos += headerLength;
        if (inflateReset(&stream) != Z_OK) {
            return EResult::kDataError;
        }
        stream.next_in = const_cast<Bytef*>(in + pos);
        stream.avail_in = static_cast<uInt>(length - pos);
        const size_t memberStart = size_;
        uLong crc = crc32(0L, Z_NULL, 0);
        for (;;) {
            if (out_.Capacity() <= size_ + 1 && !Grow(size_ - memberStart + 1)) {
                return EResult::kTooLarge;
            }
            const size_t room = std::min(out_.Capacity() - 1, maxOutput_ + 1) - size_;
            auto* next = reinterpret_cast<Bytef*>(out_.Data() + size_);
            stream.next_out = next;
            stream.avail_out = static_cast<uInt>(std::min<size_t>(room, UINT_MAX));
            // Z_FINISH: the whole member is here, so zlib may skip keeping its window.
            const int rc = inflate(&stream, Z_FINISH);
            const size_t produced = static_cast<size_t>(stream.next_out - next);
            crc = crc32(crc, next, static_cast<uInt>(produced));
            size_ += produced;
            if (size_ > maxOutput_) {
                return EResult::kTooLarge;
            }
            if (rc == Z_STREAM_END) {
                break;
            }
            // Out of output room: grow and go on. Room left but no end: the input ran out.
            if ((rc == Z_OK || rc == Z_BUF_ERROR) && stream.avail_out == 0) {
                continue;
            }
            return EResult::kDataError;
        }
        pos = static_cast<size_t>(stream.next_in - in);
        // The size field must be there; it is not compared (the CRC-32 vouches for the content).
        if (length - pos < kTrailer) {
            return EResult::kDataError;
        }
        if (Le32(in + pos) != static_cast<uint32_t>(crc)) {
            return EResult::kDataError;
        }
        pos += kTrailer;
        if (pos == length) {
            return EResult::kDecoded;
        }
        if (!HasMagic(in + pos, length - pos)) {
            ignored_ = length - pos;  // no further member: the content so far is whole
            return EResult::kDecoded;
        }
    }
}

}  // namespace qvNet
