#include "TraderReConnect.h"

#include "../login/AuthenVerdict.h"
#include "../login/LoginTexts.h"
#include "../nodes/Nodes.h"
#include "NetworkMgr.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/session/AuthenInfo.h"
#include "qvEngine/session/AuthenInput.h"
#include "qvEngine/session/CommandTypes.h"

namespace tradeKit {
namespace {

constexpr int kGatewayAuthenCode = 9;

}  // namespace

void CTraderReConnect::Start() {
    running_ = true;
    timer_.Arm(this, delay_.Ms());
}

void CTraderReConnect::OnAuthLinkClosed() {
    if (running_) {
        timer_.Arm(this, delay_.Ms());
    }
}

void CTraderReConnect::ArmNext() {
    if (running_) {
        timer_.Arm(this, delay_.Ms());
    }
}

void CTraderReConnect::OnTimer(unsigned timerId) {
    if (!timer_.Is(timerId)) {
        return;
    }
    timer_.Stop();
    if (!running_) {
        return;
    }
    delay_.Grow();
    owner_.TellBalloon(kReauthBalloonTitle, kReauthBalloonText);
    qvNetwork* network = NetworkNode("trade re-authentication");
    qvClientBase* base = ClientBaseNode("trade re-authentication");
    if (network == nullptr || base == nullptr) {
        ArmNext();
        return;
    }
    const SMandatoryInfo& session = *network->GetMandatoryInfo();
    qvEngine::SAuthenInput input;
    input.Client(session.UserName, session.Password, session.LoginKind, 0);
    if (base->Authenticate(input, this) != CMD_RET_SENT) {
        ArmNext();
    }
}

void CTraderReConnect::Update(SAuthenInfo* info) {
    if (!running_ || info == nullptr) {
        return;
    }
    qvNetwork* network = NetworkNode("trade re-authentication");
    qvClientBase* base = ClientBaseNode("trade re-authentication");
    if (network == nullptr || base == nullptr) {
        ArmNext();
        return;
    }
    const SServerList& servers = *network->GetServerList();
    const SAuthenVerdict verdict = JudgeAuthen(*info, servers);
    if (!verdict.Proceed) {
        network->SendText(MSG_LINK_TRADE, verdict.Text);
        qvEngine::CLog::instance()->Report("{Login  ] [拒绝登录 错误信息: %s]",
                                           verdict.Text.c_str());
        ArmNext();
        return;
    }
    const ::SServerAddr& gateway = *servers.Trade.begin();
    if (base->ConnectTradeServer(gateway.Host, gateway.Port) == 0) {
        ArmNext();
        return;
    }
    qvTrader* trader = TraderNode("trade re-authentication");
    if (trader == nullptr || trader->AuthenticateGateway(this) != CMD_RET_SENT) {
        network->CloseTradeServer();
        ArmNext();
    }
}

void CTraderReConnect::Update(qvEngine::SBasicFeedback& feedback) {
    if (!running_ || feedback.code != kGatewayAuthenCode) {
        return;
    }
    if (feedback.result == 0) {
        Succeeded();
        return;
    }
    if (qvNetwork* network = NetworkNode("trade re-authentication")) {
        network->CloseTradeServer();
        network->SendText(MSG_LINK_TRADE, kGatewayFailedText + feedback.text);
    }
    ArmNext();
}

void CTraderReConnect::Succeeded() {
    owner_.StartTradeHeartbeat();
    running_ = false;
    timer_.Stop();
    delay_.Reset();
    if (qvNetwork* network = NetworkNode("trade re-authentication")) {
        network->Post(MSG_LINK_TRADE, LINK_REAUTHED, 0);
    }
}

}  // namespace tradeKit
