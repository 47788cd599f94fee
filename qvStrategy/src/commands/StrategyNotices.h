// The strategy node's push processor: a push 10002 carries [type, argument] as element 1.
//
//   4008  [4008, sid]   strategy executed        (another form, with an array argument, is the
//                                                 trading module's and is ignored here)
//   4012  [4012, sid]   linked strategies
//   4015  [4015, uid]   special strategy changed: the special query for that user
//
// Anything else, a non-integer type and a non-integer argument change nothing. Never sent.
#pragma once

#include <json/value.h>

#include <string>

#include "hostLib/Command.h"

namespace strategy {

inline constexpr int kPushCode = 10002;

enum ENoticeType : int {
    NOTIFY_STRATEGY_EXECUTED = 4008,
    NOTIFY_STRATEGY_LINKED = 4012,
    NOTIFY_STRATEGY_SPECIAL = 4015,
};

class CNotifyCmd : public hostLib::ICommand {
public:
    // Handles one push [push code, notice]; always 2.
    int ProcessFeedback(Json::Value& push) override;
    void BuildRequest() override {}
    std::string GetDescription() override { return "服务器端的通知消息..."; }
};

}  // namespace strategy
