// The speed test's ping: one broker frame of message type 10, flags 0, whose payload is the JSON
// text [identifier, [SessionId, InvestorId, SessionKey], {}] with its line feed, then one zero
// byte.
#pragma once

#include <string>

#include "qvEngine/MandatoryInfo.h"

namespace qvNet {

constexpr int kSpeedTestPingType = 10;

// The whole frame, header included. Any length: the text has no fixed buffer to fit.
std::string BuildSpeedTestPing(const SMandatoryInfo& info);

}  // namespace qvNet
