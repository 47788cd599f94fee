// The trade heartbeat's payload: the JSON text [3, [investor id, session key]] with the line feed
// the command writer ends its texts with, in the wire coding, followed by one zero byte. The text
// is as long as the session key makes it: no fixed buffer limits or cuts it.
#pragma once

#include <string>

#include "link/FrameHeader.h"
#include "qvEngine/MandatoryInfo.h"

namespace qvNet {

std::string BuildTradeHeartbeat(const SMandatoryInfo& info);

}  // namespace qvNet
