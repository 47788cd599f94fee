// The two commands of the trade-gateway session: gateway authentication (9) and heartbeat mode
// (13). Both send an empty body and tell their IBasicFeedbackObserver observers {code, 0} on
// success or {code, 1, the server's reason} otherwise.
#pragma once

#include <string>

#include "hostLib/Command.h"

namespace qvtrader {

class CGatewayCmd : public hostLib::ICommand {
public:
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override { return description_; }

    int Code() const { return code_; }

protected:
    CGatewayCmd(int code, const char* description) : code_(code), description_(description) {}

private:
    int code_;
    const char* description_;
};

// Gateway authentication; hostLib's trade route.
class CTraderAuthCmd : public CGatewayCmd {
public:
    static constexpr int kCode = 9;
    CTraderAuthCmd() : CGatewayCmd(kCode, "交易网关认证过程...") {}
};

// Asks the gateway to drive the trade heartbeat; frame message type 13 on the trade link.
class CTraderPingCmd : public CGatewayCmd {
public:
    static constexpr int kCode = 13;
    CTraderPingCmd() : CGatewayCmd(kCode, "设置交易连接心跳模式") {}
    void GetCmdPath(unsigned& msgType, unsigned& link) override;
};

}  // namespace qvtrader
