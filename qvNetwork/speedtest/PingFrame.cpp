#include "speedtest/PingFrame.h"

#include "hostLib/TDGUID.h"
#include "link/FrameHeader.h"
#include "realtime/RealMarketWire.h"

namespace qvNet {

std::string BuildSpeedTestPing(const SMandatoryInfo& info) {
    qvEngine::RefPtr<hostLib::TDGUID> guid = new hostLib::TDGUID(0);
    Json::Value ping(Json::arrayValue);
    ping.append(hostLib::GuidValue(guid.get()));
    ping.append(SessionArray(info));
    ping.append(Json::Value(Json::objectValue));
    std::string payload = WireJsonLine(ping);
    payload.push_back('\0');
    std::string frame(kFrameHeaderSize, '\0');
    WriteFrameHeader(frame.data(), static_cast<uint32_t>(payload.size()), kSpeedTestPingType, 0);
    return frame + payload;
}

}  // namespace qvNet
