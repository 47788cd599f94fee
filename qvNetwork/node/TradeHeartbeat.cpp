#include "TradeHeartbeat.h"

#include <json/value.h>

#include "hostLib/CodingConv.h"
#include "hostLib/CommandLinks.h"
#include "qvEngine/json/JsonText.h"

namespace qvNet {

std::string BuildTradeHeartbeat(const SMandatoryInfo& info) {
    Json::Value session(Json::arrayValue);
    session.append(info.InvestorId);
    session.append(info.SessionKey);
    Json::Value heartbeat(Json::arrayValue);
    heartbeat.append(FRAME_HEARTBEAT);
    heartbeat.append(session);
    std::string text = qvEngine::JsonText::Write(heartbeat) + "\n";
    // The key came from the gateway in its own coding, so it converts back; should it not, the
    // UTF-8 text still carries the investor id and lets the gateway answer or refuse.
    std::string wire;
    if (!hostLib::CCodingConv::FromUTF8(hostLib::WireEncoding(), text, wire)) {
        wire = std::move(text);
    }
    wire.push_back('\0');
    return wire;
}

}  // namespace qvNet
