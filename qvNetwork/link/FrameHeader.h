// The frame every broker link speaks: a 12-byte header, then the payload.
//
// clang-format off
//   offset  width             field
//   0       u32 big-endian    TotalLen: DataLen + 8; written for the server, never read back
//   4       u32 little-endian DataLen: payload bytes; the frame ends DataLen + 12 bytes after it starts
//   8       u16 little-endian MsgType: FRAME_HEARTBEAT, FRAME_HEARTBEAT_ACK or the sender's route
//   10      u16 little-endian Flags: FRAME_GZIP, FRAME_RC4; other bits mean nothing
// clang-format on
//
// A receiver undoes gzip first and RC4 second.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint16_t {
    FRAME_GZIP = 1,  // the payload is one or more gzip members
    FRAME_RC4 = 2,   // the payload is RC4-enciphered with a fresh keystream
};

enum : uint16_t {
    FRAME_HEARTBEAT = 3,      // trade heartbeat request
    FRAME_HEARTBEAT_ACK = 4,  // its answer; never handed to the data callback
};

struct SNetFrameHeader {
    uint32_t TotalLen = 0;
    uint32_t DataLen = 0;
    uint16_t MsgType = 0;
    uint16_t Flags = 0;
};

namespace qvNet {

constexpr size_t kFrameHeaderSize = 12;

// Largest payload a link accepts, in either direction, and largest gzip output it delivers. The
// header's length field would allow 4 GiB; a frame beyond this is a broken or hostile stream.
constexpr uint32_t kMaxFramePayload = 64u * 1024 * 1024;

// Writes the 12 header bytes for a payload of dataLen bytes (TotalLen = dataLen + 8).
void WriteFrameHeader(char* out, uint32_t dataLen, uint16_t msgType, uint16_t flags);

// Reads the 12 header bytes at in.
SNetFrameHeader ReadFrameHeader(const char* in);

// DataLen alone, for the splitter's hot path.
inline uint32_t ReadFrameDataLen(const char* in) {
    const auto* p = reinterpret_cast<const unsigned char*>(in) + 4;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace qvNet
