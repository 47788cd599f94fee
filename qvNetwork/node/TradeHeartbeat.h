// The trade heartbeat's payload: the JSON text [3, [investor id, session key]] with the line feed
// the command writer ends its texts with, in the wire coding, followed by one zero byte. The text
// is as long as the session key makes it: no fixed buffer limits or cuts it.
#pragma once

#include <string>

#include "qvEngine/MandatoryInfo.h"

namespace qvNet {

// Message type of the heartbeat and of its answer.
constexpr int FRAME_HEARTBEAT = 3;
constexpr int FRAME_HEARTBEAT_ACK = 4;

std::string BuildTradeHeartbeat(const SMandatoryInfo& info);

}  // namespace qvNet
