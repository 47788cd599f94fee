// The trading module's processor of server notifications (push 10002): server texts (1011),
// capital movements (2011), trade events (2035), capital snapshots (2202) and the events of the
// take-profit and stop-loss legs kept per position (4008 executed, 4009 trailing leg triggered).
// It updates the trader node's capital records and position legs, writes the snapshot line to the
// submit log, tells the trade-sync observers and passes texts, trade events and capital movements
// on as messages (MSG_SERVER_TEXT sent; MSG_TRADE_NOTIFY and MSG_CAPITAL_CHANGE posted).
//
// Registered once by the node's start; never sent. Main thread only.
#pragma once

#include <string>

#include "hostLib/Command.h"

namespace qvtrader {

// Notification types (element 0 of the push's body).
enum ENotifyType : int {
    NOTIFY_SERVER_TEXT = 1011,
    NOTIFY_CAPITAL_CHANGE = 2011,
    NOTIFY_TRADE_EVENT = 2035,
    NOTIFY_CAPITAL_SNAPSHOT = 2202,
    NOTIFY_STRATEGY_EXECUTED = 4008,
    NOTIFY_STRATEGY_TRIGGERED = 4009,
};

inline constexpr int CMD_PUSH_NOTIFY = 10002;

class CNotifyCmd : public hostLib::ICommand {
public:
    // Handles one push [10002, body]; always 2. Other types and malformed bodies are ignored.
    int ProcessFeedback(Json::Value& push) override;
    void BuildRequest() override {}
    std::string GetDescription() override { return "服务器端的通知消息..."; }
};

}  // namespace qvtrader
