#include "MarketInitial.h"

#include "MarketNode.h"
#include "MarketResults.h"
#include "commands/MarketCommands.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/ParallelCommand.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvNetwork.h"

namespace market {

namespace {

qvEngine::IObserver* Live(const qvEngine::RefPtr<qvEngine::RefBridge>& bridge) {
    return bridge ? dynamic_cast<qvEngine::IObserver*>(bridge->target()) : nullptr;
}

qvEngine::RefPtr<qvEngine::RefBridge> WeakOf(qvEngine::IObserver* observer) {
    return observer != nullptr ? qvEngine::RefPtr<qvEngine::RefBridge>(observer->bridge())
                               : qvEngine::RefPtr<qvEngine::RefBridge>();
}

constexpr int kReferenceCodes[] = {CMD_TRADING_DAYS, CMD_VARIETIES, CMD_EXCHANGE_ZONES,
                                   CMD_TRADING_SIGNALS};

bool IsReferenceCode(int code) {
    for (int reference : kReferenceCodes) {
        if (code == reference) {
            return true;
        }
    }
    return false;
}

}  // namespace

MarketInitial::MarketInitial() = default;

MarketInitial::~MarketInitial() {
    if (qvNetwork* network = qvMarketImpl::Network()) {
        network->CloseMarketAuthServer();
    }
}

void MarketInitial::SetObservers(qvEngine::IObserver* loading, qvEngine::IFeedbackObserver* node) {
    loading_ = WeakOf(loading);
    node_ = WeakOf(node);
}

qvEngine::IObserver* MarketInitial::LoadingObserver() const {
    return Live(loading_);
}

int MarketInitial::Start(qvNetwork* network, const std::string& host, int port) {
    if (network == nullptr || network->ConnectMarketAuthServer(host, port) == 0) {
        qvEngine::CLog::instance()->Error("[Market ] [无法连接行情认证服务器 %s:%d]", host.c_str(),
                                          port);
        return CMD_RET_DISCONNECTED;
    }
    SLinkCallbacks callbacks;
    callbacks.OnData = &hostLib::CommandMgr::ProcessAuthenFeedBack;
    network->SetMarketAuthCallbacks(callbacks);

    qvEngine::RefPtr<CMarketAuthenCmd> cmd = new CMarketAuthenCmd;
    cmd->addObserver(this);
    if (hostLib::CommandMgr* mgr = hostLib::CommandMgr::Instance()) {
        mgr->PushCommand(cmd.get());
    }
    cmd->BuildRequest();
    return cmd->SendOut();
}

void MarketInitial::Update(FeedbackParam* param) {
    if (param == nullptr) {
        return;
    }
    if (param->Code != CMD_MARKET_AUTHEN) {
        if (param->Error != 0 && IsReferenceCode(param->Code)) {
            StepFailed(kReferenceLoadFailed + param->Text);
        }
        return;
    }
    if (param->Error == 0) {
        LoadReferenceData();
    } else {
        qvEngine::CLog::instance()->Error("[Market ] [%s]", param->Text.c_str());
        TellLoading(param->Text);
    }
    if (qvNetwork* network = qvMarketImpl::Network()) {
        network->CloseMarketAuthServer();
    }
}

void MarketInitial::Update(qvEngine::SBasicFeedback& feedback) {
    if (feedback.code == CMD_SUBSCRIBED_INSTRUMENTS && feedback.result != 0) {
        StepFailed(kSubscribedListFailed + feedback.text);
    }
}

void MarketInitial::Update(qvEngine::SLoadingInfo& info) {
    if (info.finished != 0 && step_failed_) {
        qvEngine::CLog::instance()->Error("[Market ] [行情数据加载未完成]");
        return;
    }
    if (auto* observer = dynamic_cast<qvEngine::ILoadingObserver*>(Live(loading_))) {
        observer->Update(info);
    }
}

void MarketInitial::StepFailed(const std::string& text) {
    step_failed_ = true;
    TellLoading(text);
}

void MarketInitial::LoadReferenceData() {
    qvEngine::IObserver* node = Live(node_);
    step_failed_ = false;
    qvEngine::RefPtr<hostLib::CParallelCommand> group = new hostLib::CParallelCommand(1);
    qvEngine::RefPtr<CInstrumentSubedListCmd> subscribed = new CInstrumentSubedListCmd;
    subscribed->addObserver(static_cast<qvEngine::IBasicFeedbackObserver*>(this));
    group->PushbackCmd(subscribed.get());
    for (int code : kReferenceCodes) {
        qvEngine::RefPtr<CReferenceCmd> cmd = new CReferenceCmd(code);
        cmd->addObserver(node);
        cmd->addObserver(static_cast<qvEngine::IFeedbackObserver*>(this));
        group->PushbackCmd(cmd.get());
    }
    group->addObserver(static_cast<qvEngine::ILoadingObserver*>(this));
    group->BuildRequest();
    group->SendOut();
}

void MarketInitial::TellLoading(const std::string& text) {
    auto* observer = dynamic_cast<qvEngine::ILoadingObserver*>(Live(loading_));
    if (observer == nullptr) {
        return;
    }
    qvEngine::SLoadingInfo info;
    info.text = text;
    info.percent = 0;
    info.finished = 0;
    observer->Update(info);
}

}  // namespace market
