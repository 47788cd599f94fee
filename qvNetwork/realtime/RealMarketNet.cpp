#include "realtime/RealMarketNet.h"

namespace qvEngine {

IRealMarketNet::~IRealMarketNet() = default;

}  // namespace qvEngine

namespace qvNet {

std::string RealMarketRequestName(int code) {
    switch (code) {
        case 5:
            return "UDP_CLOSE";
        case 6:
            return "UDP_CONNECT";
        case 7:
        case 10:
            return "PING";
        case 9:
            return "TCP_CONNECT";
        case 110:
            return "SUB";
        case 111:
            return "UNSUB";
        case 112:
            return "SUB_MIN";
        case 113:
            return "UNSUB_MIN";
        default:
            return std::to_string(code);
    }
}

void ApplyToSubscriptions(const SRealMarketCmd& cmd, RealMarketCodes& subscriptions) {
    if (cmd.Code == RM_SUB) {
        subscriptions.insert(cmd.Items.begin(), cmd.Items.end());
    } else if (cmd.Code == RM_UNSUB) {
        if (cmd.Items.empty()) {
            subscriptions.clear();
        } else {
            for (const std::string& code : cmd.Items) {
                subscriptions.erase(code);
            }
        }
    }
}

}  // namespace qvNet
