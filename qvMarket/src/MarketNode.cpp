// The node's life, the market log-in, the reference queries and the handler of their answers.
#include "MarketNode.h"

#include "MarketInitial.h"
#include "MarketResults.h"
#include "commands/MarketCommands.h"
#include "hostLib/CommandMgr.h"
#include "links/MarketDownLink.h"
#include "links/MarketPnPNetServer.h"
#include "links/RealMarketLogin.h"
#include "quotes/TickStore.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"
#include "qvTime/TimeWrap.h"

namespace market {

// Creates, pushes, builds and sends a command with the observer attached: the sending result.
int Send(hostLib::ICommand* raw, qvEngine::IObserver* observer) {
    qvEngine::RefPtr<hostLib::ICommand> cmd = raw;
    cmd->addObserver(observer);
    if (hostLib::CommandMgr* mgr = hostLib::CommandMgr::Instance()) {
        mgr->PushCommand(cmd.get());
    }
    cmd->BuildRequest();
    return cmd->SendOut();
}

}  // namespace market

using market::Send;

qvMarketImpl::qvMarketImpl()
    : market_server_(std::make_unique<market::MarketPnPNetServer>()),
      market_down_(std::make_unique<market::MarketDownLink>()),
      realtime_login_(std::make_unique<market::CRealMarketLogin>()),
      ticks_(std::make_unique<market::CTickStore>(subscribed_, instruments_)) {}

// The command manager outlives this module (the client-base node owns it): a processor left in it
// would run, and be released, after the module's code is gone.
qvMarketImpl::~qvMarketImpl() {
    FlushQuoteLog();
    hostLib::CommandMgr* mgr = hostLib::CommandMgr::Instance();
    if (mgr != nullptr && notices_) {
        mgr->UnReg4Processor(notices_.get());
    }
}

qvMarketImpl* qvMarketImpl::Registered() {
    return qvGetNode<qvMarketImpl>(NODE_MARKET);
}

qvNetwork* qvMarketImpl::Network() {
    return qvGetNode<qvNetwork>(NODE_NETWORK);
}

void qvMarketImpl::Init() {
    hostLib::CommandMgr* mgr = hostLib::CommandMgr::Instance();
    if (mgr == nullptr) {
        qvEngine::CLog::instance()->Error("[Market ] [命令管理器不存在, 收不到服务器通知]");
        return;
    }
    if (!notices_) {
        notices_ = new market::CNotifyCmd;
        notices_->addObserver(this);
    }
    // Registered with the manager of this start, once: the client-base node makes a new manager
    // each time the nodes start again, and the first one's registrations went with it.
    mgr->UnReg4Processor(notices_.get());
    mgr->Reg4Processor({market::CMD_SERVER_NOTICE, market::CMD_SERVER_NOTICE}, notices_.get());
}

void qvMarketImpl::Release() {}

int qvMarketImpl::LoginMarketServer(qvEngine::IObserver* loadingObserver) {
    if (!initial_) {
        initial_ = new market::MarketInitial;
    }
    initial_->SetObservers(loadingObserver, this);
    auto* base = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
    if (base == nullptr) {
        return CMD_RET_DISCONNECTED;
    }
    const qvEngine::ClientLoginInfo* settings = base->GetClientLoginInfo();
    auto entry = settings->Servers.find("Market");
    if (entry == settings->Servers.end()) {
        qvEngine::CLog::instance()->Error("[Market ] [登录设置中没有行情认证服务器]");
        return CMD_RET_DISCONNECTED;
    }
    const bool ctc = settings->Line != 0;
    return initial_->Start(Network(), ctc ? entry->second.CtcHost : entry->second.CncHost,
                           ctc ? entry->second.CtcPort : entry->second.CncPort);
}

int qvMarketImpl::QuerySubscribedInstruments(qvEngine::IObserver* feedback) {
    if (Network_HasMarketServer() == 0) {
        return CMD_RET_REFUSED;
    }
    return Send(new market::CInstrumentSubedListCmd, feedback);
}

int qvMarketImpl::QueryInstruments(qvEngine::IObserver* feedback) {
    return Send(new market::CInstrumentListCmd, feedback);
}

int qvMarketImpl::QueryVarieties(qvEngine::IObserver* feedback) {
    return Send(new market::CReferenceCmd(market::CMD_VARIETIES), feedback);
}

int qvMarketImpl::QueryExchangeTimezones(qvEngine::IObserver* feedback) {
    return Send(new market::CReferenceCmd(market::CMD_EXCHANGE_ZONES), feedback);
}

int qvMarketImpl::QueryMarketNodes(qvEngine::IObserver* feedback) {
    return Send(new market::CQryMarketNodeCmd, feedback);
}

void qvMarketImpl::ReplaceInstruments(bool subscribed, InstrumentMap&& instruments) {
    (subscribed ? subscribed_ : instruments_).swap(instruments);
    ticks_->Index.Invalidate();
}

void qvMarketImpl::Update(FeedbackParam* param) {
    if (param == nullptr) {
        return;
    }
    qvEngine::CLog* log = qvEngine::CLog::instance();
    // A failed answer (a refusal, an unreadable answer, a time-out) leaves the store as it was.
    switch (param->Code) {
        case market::CMD_VARIETIES:
            if (auto* result = param->As<market::QryVarietyParam>();
                result != nullptr && param->Error == 0) {
                varieties_ = result->Varieties;
            } else {
                log->Report("[Command] [获取品种信息出错, 原因:%s]", param->Text.c_str());
            }
            break;
        case market::CMD_TRADING_SIGNALS:
            if (auto* result = param->As<market::TradingSigParam>();
                result != nullptr && param->Error == 0) {
                signals_ = result->Signals;
                ReReadSessions();
            } else {
                log->Report("[Command] [获取交易信号信息出错, 原因:%s]", param->Text.c_str());
            }
            break;
        case market::CMD_EXCHANGE_ZONES:
            if (auto* result = param->As<market::ETimeZoneParam>();
                result != nullptr && param->Error == 0) {
                zones_.clear();
                for (const market::SZoneItem& item : result->Zones) {
                    zones_[item.Id] = {item.Name, market::ParseTimeZone(item.TimeZone),
                                       item.CalendarId};
                }
            } else {
                log->Report("[Command] [获取交易所信息出错, 原因:%s]", param->Text.c_str());
            }
            break;
        case market::CMD_TRADE_DATE_PUSH:
            if (auto* result = param->As<market::TradeDateParam>()) {
                const unsigned day = TimeWrap::Gmt2Date(result->Time);
                for (const std::string& code : result->Codes) {
                    trading_days_[code] = day;
                }
            }
            break;
        case market::CMD_TRADING_DAYS:
            if (auto* result = param->As<market::TradingdayParam>();
                result != nullptr && param->Error == 0) {
                trading_days_.clear();
                for (const auto& [code, time] : result->Days) {
                    trading_days_[code] = TimeWrap::Gmt2Date(time);
                }
            } else {
                log->Report("[Command] [获取合约交易日信息出错, 原因:%s]", param->Text.c_str());
            }
            break;
        default:
            break;
    }
}
