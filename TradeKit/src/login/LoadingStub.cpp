#include "LoadingStub.h"

#include "../network/NetworkMgr.h"
#include "../nodes/Nodes.h"
#include "../strategies/StrategyBusiness.h"
#include "AuthenVerdict.h"
#include "LoginTexts.h"
#include "TradeKit/LoginSession.h"
#include "hostLib/LocalDB.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvClientMisc.h"
#include "qvEngine/nodes/qvHttpService.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/session/AuthenInfo.h"
#include "qvEngine/session/CommandTypes.h"

namespace tradeKit {
namespace {

constexpr int kGatewayAuthenCode = 9;
constexpr int kInstrumentListCode = 1005;

}  // namespace

LoadingStub::LoadingStub(ILoginListener* listener) : listener_(listener) {}

LoadingStub::~LoadingStub() {
    LeaveAuthenLink();
}

void LoadingStub::Retire() {
    listener_ = nullptr;
    live_ = false;
    LeaveAuthenLink();
}

void LoadingStub::LeaveAuthenLink() {
    if (!authen_user_) {
        return;
    }
    authen_user_ = false;
    if (qvClientBase* base = qvGetNode<qvClientBase>(NODE_CLIENT_BASE)) {
        base->RemoveAuthenUser(this);
    }
}

void LoadingStub::Tell(int state, int progress, const std::string& text) {
    if (live_ && listener_ != nullptr) {
        listener_->OnLoginStatus(state, progress, text);
    }
}

void LoadingStub::Fail(const std::string& text) {
    Tell(LOGIN_NOTE_FAILED, 0, text);
    if (!live_) {
        return;  // the listener cancelled or started anew from inside its notice
    }
    Retire();
    if (qvClientBase* base = ClientBaseNode("log-in failure")) {
        base->SetLoginState(LOGIN_IDLE);
    }
}

void LoadingStub::Update(SAuthenInfo* info) {
    if (!live_ || info == nullptr) {
        return;
    }
    qvEngine::RefPtr<LoadingStub> hold(this);
    qvNetwork* network = NetworkNode("authentication result");
    qvClientBase* base = ClientBaseNode("authentication result");
    if (network == nullptr || base == nullptr) {
        Fail(kLoginBrokenText);
        return;
    }
    const SServerList* servers = network->GetServerList();
    const SAuthenVerdict verdict = JudgeAuthen(*info, *servers);
    const std::string& text = verdict.Text;
    Tell(LOGIN_NOTE_PROGRESS, 0, text);
    if (!live_) {
        return;
    }
    if (!verdict.Proceed) {
        qvEngine::CLog::instance()->Report("{Login  ] [拒绝登录 错误信息: %s]", text.c_str());
        if (info->Result == AUTHEN_FORCE_OFFER) {
            Tell(LOGIN_NOTE_REFUSED, 0, text);
            if (live_) {
                Retire();
                base->SetLoginState(LOGIN_IDLE);
            }
        } else {
            Fail(text);
        }
        return;
    }

    qvEngine::ClientLoginInfo* settings = base->GetClientLoginInfo();
    settings->LoginOk = 1;
    hostLib::CLocalDB::StoreClientLoginInfo(*settings);
    const ::SServerAddr& gateway = *servers->Trade.begin();
    if (base->ConnectTradeServer(gateway.Host, gateway.Port) == 0) {
        Fail(kTradeConnectFailedText);
        return;
    }
    qvTrader* trader = TraderNode("gateway authentication");
    if (trader != nullptr && trader->AuthenticateGateway(this) == CMD_RET_SENT) {
        authen_user_ = true;
        base->AddAuthenUser(this);
        return;
    }
    network->CloseTradeServer();
    Fail(kGatewayNotSentText);
}

void LoadingStub::Update(qvEngine::SBasicFeedback& feedback) {
    if (!live_) {
        return;
    }
    qvEngine::RefPtr<LoadingStub> hold(this);
    if (feedback.code == kInstrumentListCode) {
        if (qvMarket* market = MarketNode("instrument list")) {
            market->CreateKLineDatas();
        }
    } else if (feedback.code == kGatewayAuthenCode) {
        OnGateway(feedback);
        LeaveAuthenLink();
    }
}

void LoadingStub::OnGateway(const qvEngine::SBasicFeedback& feedback) {
    if (feedback.result != 0) {
        if (qvNetwork* network = NetworkNode("gateway refusal")) {
            network->CloseTradeServer();
        }
        Fail(kGatewayFailedText + feedback.text);
        return;
    }
    TheNetworkMgr().StartTradeHeartbeat();
    StartMarketLogin();
}

void LoadingStub::StartMarketLogin() {
    qvNetwork* network = NetworkNode("market log-in");
    qvMarket* market = MarketNode("market log-in");
    if (network != nullptr) {
        network->SetRealMarketMode(1);
    }
    if (market != nullptr && market->LoginMarketServer(this) == CMD_RET_SENT) {
        return;
    }
    // The market log-in could not start: without it the log-in can never finish.
    std::string reason = kMarketAuthUnreachableText;
    if (qvClientBase* base = ClientBaseNode("market log-in")) {
        const auto& servers = base->GetClientLoginInfo()->Servers;
        if (servers.find("Market") == servers.end()) {
            reason = kNoMarketEntryText;
        }
    }
    const std::string text = kMarketAuthenRefusedText + reason;
    Tell(LOGIN_NOTE_PROGRESS, 0, text);
    if (live_) {
        Fail(text);
    }
}

void LoadingStub::Update(qvEngine::SLoadingInfo& info) {
    if (!live_) {
        return;
    }
    qvEngine::RefPtr<LoadingStub> hold(this);
    if (info.finished == 0) {
        Tell(LOGIN_NOTE_PROGRESS, info.percent, info.text);
        // A refused market log-in or a failed strategy query ends the log-in: nothing more
        // will come.
        if (live_ && (info.text.rfind(kMarketAuthenRefusedText, 0) == 0 ||
                      info.text.rfind(kStrategyQueryFailedText, 0) == 0)) {
            Fail(info.text);
        }
        return;
    }
    if (steps_ == 0) {
        LoadRulesAndPermission();
    }
    RunStep(++steps_);
}

void LoadingStub::LoadRulesAndPermission() {
    // The rules of the user configuration hold until the administration server answers; the
    // log-in does not wait for it.
    if (qvHttpService* http = HttpServiceNode("behaviour-control rules")) {
        hostLib::UsrCommonConfig::Instance()->LoadTradeRule(http->GetTradeRule());
        http->QueryUserPermission();
    }
}

void LoadingStub::RunStep(int step) {
    switch (step) {
        case 1: {  // market reference data loaded
            qvClientMisc* misc = ClientMiscNode("profile and tags");
            if (misc == nullptr || misc->QueryProfileAndTags(this) != CMD_RET_SENT) {
                Fail(kLoginBrokenText);
                return;
            }
            if (qvMarket* market = MarketNode("instruments")) {
                market->CreateKLineDatas();
                market->QueryInstruments(this);
                market->ReConnectRealMarket(0);
            }
            break;
        }
        case 2: {  // profile and tags loaded
            qvTrader* trader = TraderNode("trade data");
            SUserSyncParam param;
            param.UserId = UserId();
            param.Flags = static_cast<unsigned>(-1);
            param.Mode = 0;
            if (trader == nullptr) {
                Fail(kLoginBrokenText);
                break;
            }
            // The load writes the capital only when its query answered: what an earlier log-in
            // left must not pass for it.
            trader->GetCapitalMap().erase(param.UserId);
            if (trader->LoadUserData(&param, this) != CMD_RET_SENT) {
                Fail(kLoginBrokenText);
            }
            break;
        }
        case 3: {  // trade data loaded
            qvTrader* trader = TraderNode("capital");
            bool loaded = false;
            if (trader != nullptr) {
                const auto capital = trader->GetCapitalMap().find(UserId());
                loaded =
                    capital != trader->GetCapitalMap().end() && !capital->second.Capitals.empty();
            }
            if (!loaded) {
                // Named as what failed: the strategy query would only fail after it.
                Fail(kCapitalQueryFailedText);
                break;
            }
            trader->CalcUserCapital(UserId());
            if (StrategyBusiness* strategies = StrategyBusinessIfCreated()) {
                strategies->QuerySysStrategies(this);
            } else {
                Fail(kLoginBrokenText);  // the library was not started with InitModule
            }
            break;
        }
        case 4:  // strategies loaded
            Tell(LOGIN_NOTE_DONE, 100, kLoginDoneText);
            if (qvClientBase* base = ClientBaseNode("log-in done")) {
                base->SetLoginState(LOGIN_DONE);
            }
            break;
        default:
            Tell(LOGIN_NOTE_FAILED, 0, kLoginBrokenText);
            break;
    }
}

}  // namespace tradeKit
