// Builds raw frame streams for the tests and collects what a splitter hands out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/FrameHeader.h"

namespace qvNetTest {

struct SSeenFrame {
    uint16_t MsgType;
    uint16_t Flags;
    std::string Payload;
    bool operator==(const SSeenFrame&) const = default;
};

inline std::string Frame(uint16_t msgType, uint16_t flags, const std::string& payload) {
    std::string out(qvNet::kFrameHeaderSize, '\0');
    qvNet::WriteFrameHeader(out.data(), static_cast<uint32_t>(payload.size()), msgType, flags);
    return out + payload;
}

}  // namespace qvNetTest
