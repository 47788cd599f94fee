#include "link/FrameHeader.h"

namespace qvNet {

namespace {

void PutLe16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void PutLe32(unsigned char* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        p[k] = static_cast<unsigned char>(v >> (8 * k));
    }
}

void PutBe32(unsigned char* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        p[k] = static_cast<unsigned char>(v >> (24 - 8 * k));
    }
}

uint16_t GetLe16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

void WriteFrameHeader(char* out, uint32_t dataLen, uint16_t msgType, uint16_t flags) {
    auto* p = reinterpret_cast<unsigned char*>(out);
    // The sender's TotalLen wraps like the 32-bit field it is; a payload that large never gets
    // here.
    PutBe32(p, dataLen + 8);
    PutLe32(p + 4, dataLen);
    PutLe16(p + 8, msgType);
    PutLe16(p + 10, flags);
}

SNetFrameHeader ReadFrameHeader(const char* in) {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    SNetFrameHeader header;
    header.TotalLen = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    header.DataLen = ReadFrameDataLen(in);
    header.MsgType = GetLe16(p + 8);
    header.Flags = GetLe16(p + 10);
    return header;
}

}  // namespace qvNet
