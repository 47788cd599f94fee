// The links' in-memory gzip reader (RFC 1952) over zlib's raw inflate.
//
// A payload that does not start with the gzip magic passes unchanged. Otherwise it holds one or
// more members laid end to end; each member's header (with the optional FEXTRA, FNAME, FCOMMENT
// and FHCRC fields) is read here, its deflate body inflated and its CRC-32 checked. Servers differ
// in what they put around the content, so three things are let pass: the header CRC is skipped
// unread, the size field must be there but is not compared, and bytes after a whole member that
// do not start another member end the decoding with the content kept (Ignored() counts them).
// Damaged or cut content is a data error: the caller drops the frame rather than deliver a part.
// The output is capped, so a small payload cannot expand without bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/FrameHeader.h"
#include "link/GrowBuffer.h"

namespace qvNet {

enum class EGzipHeader {
    kOk,         // a sound header of *headerLength bytes
    kTruncated,  // the input ends inside the header
    kBad,        // wrong magic or method, or reserved flag bits
};

// Reads one member header at data; kOk sets *headerLength.
EGzipHeader ReadGzipHeader(const uint8_t* data, size_t length, size_t* headerLength);

class CGzipReader {
public:
    enum class EResult {
        kDecoded,    // Data() and Size() hold the decoded bytes
        kNotGzip,    // no gzip magic: the input is the payload as it is
        kDataError,  // damaged or truncated; nothing is to be delivered
        kTooLarge,   // the output would pass the cap
    };

    explicit CGzipReader(size_t maxOutput = kMaxFramePayload);
    ~CGzipReader();
    CGzipReader(const CGzipReader&) = delete;
    CGzipReader& operator=(const CGzipReader&) = delete;

    EResult Decode(const char* data, size_t length);

    // The output of the last kDecoded; one zero byte follows it (not counted in Size()).
    char* Data() { return out_.Data(); }
    size_t Size() const { return size_; }
    size_t Capacity() const { return out_.Capacity(); }
    // Bytes after the last member of the last kDecoded that were no further member: ignored.
    size_t Ignored() const { return ignored_; }

    // Starts again with an output buffer of `capacity` bytes (the inflate state is kept).
    bool ResetOutput(size_t capacity);

private:
    struct Inflater;

    EResult DecodeMembers(const uint8_t* in, size_t length);
    // Room for at least `more` further output bytes plus the closing zero byte.
    bool Grow(size_t more);

    CGrowBuffer out_;
    size_t size_ = 0;
    size_t ignored_ = 0;
    const size_t maxOutput_;
    std::unique_ptr<Inflater> inflater_;  // made on first use, kept for every later member
};

}  // namespace qvNet
