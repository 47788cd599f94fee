#include "qvTraderImpl.h"

#include "commands/GatewayCmds.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/ParallelCommunicate.h"
#include "qvEngine/Log.h"
#include "qvEngine/qvCore.h"

using qvEngine::RefPtr;

namespace {

// Push codes of the processors the node registers at start.
constexpr hostLib::OperandRegion kNotificationRegion{10002, 10002};
constexpr hostLib::OperandRegion kTradeReturnRegion{3000, 3000};
constexpr hostLib::OperandRegion kOrderReturnRegion{3003, 3003};

}  // namespace

qvTraderImpl::qvTraderImpl()
    : settlement_list_(new SettlementList), commands_(new qvtrader::TraderCommands) {}

// The command manager outlives this module (the client-base node owns it): processors left in it
// would run, and be released, after the module's code is gone.
qvTraderImpl::~qvTraderImpl() {
    if (hostLib::CommandMgr* manager = hostLib::CommandMgr::Instance()) {
        for (const RefPtr<hostLib::ICommand>& processor : processors_) {
            manager->UnReg4Processor(processor.get());
        }
    }
}

qvTraderImpl* qvTraderImpl::Registered() {
    return qvGetNode<qvTraderImpl>(NODE_TRADER);
}

// The client-base node has made the command manager by now; the manager keeps the processors.
void qvTraderImpl::Init() {
    hostLib::CommandMgr* manager = hostLib::CommandMgr::Instance();
    if (manager == nullptr) {
        qvEngine::CLog::instance()->Error("[Trader ] [没有命令管理器, 无法接收推送]");
        return;
    }
    if (RefPtr<hostLib::ICommand> notices = commands_->NewNotificationProcessor()) {
        manager->Reg4Processor(kNotificationRegion, notices.get());
        processors_.push_back(notices);
    }
    // One processor for both kinds of return.
    if (RefPtr<hostLib::ICommand> returns = commands_->NewReturnProcessor()) {
        manager->Reg4Processor(kTradeReturnRegion, returns.get());
        manager->Reg4Processor(kOrderReturnRegion, returns.get());
        processors_.push_back(returns);
    }
}

void qvTraderImpl::Release() {}

void qvTraderImpl::SetCommands(std::unique_ptr<qvtrader::TraderCommands> commands) {
    if (commands) {
        commands_ = std::move(commands);
    }
}

int qvTraderImpl::Send(hostLib::ICommand* command, Observer* observer) {
    RefPtr<hostLib::ICommand> keep(command);
    if (observer != nullptr) {
        command->addObserver(observer);
    }
    if (hostLib::CommandMgr* manager = hostLib::CommandMgr::Instance()) {
        manager->PushCommand(command);
    }
    command->BuildRequest();
    return command->SendOut();
}

int qvTraderImpl::RunInParallel(hostLib::INewCommand* batch, Observer* observer) {
    RefPtr<hostLib::INewCommand> keep(batch);
    if (observer != nullptr) {
        batch->addObserver(observer);
    }
    hostLib::CParallelCommunicate* runner = hostLib::CParallelCommunicate::Instance();
    runner->PushCommand(batch);
    runner->BuildRequest();
    return runner->SendOut();
}

int qvTraderImpl::NotAvailable(const char* operation) {
    qvEngine::CLog::instance()->Error("[Trader ] [%s尚不可用]", operation);
    return CMD_RET_DISCONNECTED;
}

int qvTraderImpl::SetHeartbeatMode(Observer* observer) {
    return Send(new qvtrader::CTraderPingCmd, observer);
}

int qvTraderImpl::AuthenticateGateway(Observer* observer) {
    return Send(new qvtrader::CTraderAuthCmd, observer);
}

void qvTraderImpl::BeginReload(int user) {
    ++reloads_[user].Running;
}

void qvTraderImpl::NoteChangedPosition(int user, const qvEngine::SPos& key) {
    const auto entry = reloads_.find(user);
    if (entry != reloads_.end()) {
        entry->second.Changed.Positions.insert(key);
    }
}

void qvTraderImpl::NoteChangedOrder(int user, const std::string& requestId) {
    const auto entry = reloads_.find(user);
    if (entry != reloads_.end() && !requestId.empty()) {
        entry->second.Changed.Orders.insert(requestId);
    }
}

qvTraderImpl::SReloadChanges qvTraderImpl::EndReload(int user) {
    const auto entry = reloads_.find(user);
    if (entry == reloads_.end()) {
        return {};
    }
    SReloadChanges changed = entry->second.Changed;
    if (--entry->second.Running <= 0) {
        reloads_.erase(entry);
    }
    return changed;
}

qvEngine::SPositionInfo* qvTraderImpl::FindPositionInfo(int user, qvEngine::SPos pos) {
    const auto it = positions_.find(user);
    return it == positions_.end() ? nullptr : it->second.Find(pos);
}

qvEngine::SSubmitInfo* qvTraderImpl::FindSubmitInfo(int user, const std::string& requestId) {
    const auto it = submits_.find(user);
    return it == submits_.end() ? nullptr : it->second.Find(requestId);
}

SCapitalParam* qvTraderImpl::FindCapital(int user, int currency) {
    const auto entry = capitals_.find(user);
    if (entry == capitals_.end()) {
        return nullptr;
    }
    const auto capital = entry->second.Capitals.find(currency);
    return capital == entry->second.Capitals.end() ? nullptr : capital->second.get();
}

void qvTraderImpl::GetCurrencies(int user, std::set<int>& out) {
    out.clear();
    const auto entry = capitals_.find(user);
    if (entry == capitals_.end()) {
        return;
    }
    for (const auto& [currency, capital] : entry->second.Capitals) {
        out.insert(currency);
    }
}

double qvTraderImpl::GetExchangeRate(int user, int currency) {
    const auto table = exchange_rates_.find(user);
    if (table == exchange_rates_.end()) {
        return 1.0;
    }
    const auto rate = table->second.find(currency);
    return rate == table->second.end() ? 1.0 : rate->second;
}

void qvTraderImpl::FindWinlossStrategies(int user,
                                         const PositionLegsKey& key,
                                         RefPtr<WinlossStrategy>& takeProfit,
                                         RefPtr<WinlossStrategy>& stopLoss) {
    takeProfit.reset();
    stopLoss.reset();
    const auto list = position_legs_.find(user);
    if (list == position_legs_.end()) {
        return;
    }
    for (const PositionLegs& legs : list->second) {
        if (legs.Key.Matches(key)) {
            takeProfit = legs.TakeProfit;
            stopLoss = legs.StopLoss;
            return;
        }
    }
}

qvEngine::Prefill* qvTraderImpl::FindPrefill(int user, const std::string& requestId) {
    const auto list = prefills_.find(user);
    if (list == prefills_.end()) {
        return nullptr;
    }
    for (qvEngine::Prefill& prefill : list->second) {
        if (prefill.RequestId == requestId) {
            return &prefill;
        }
    }
    return nullptr;
}

CommissionTmpl* qvTraderImpl::GetUserCommissionTmpl(int user) {
    const auto it = user_commissions_.find(user);
    return it == user_commissions_.end() || !it->second ? nullptr : it->second->RateTemplate.get();
}

MarginTmpl* qvTraderImpl::GetUserMarginTmpl(int user) {
    const auto it = user_margins_.find(user);
    return it == user_margins_.end() || !it->second ? nullptr : it->second->RateTemplate.get();
}

void qvTraderImpl::SetSubmitCallbacks(const SSubmitCallbacks* callbacks) {
    submit_check_ = callbacks != nullptr ? callbacks->Check : nullptr;
    submit_notify_ = callbacks != nullptr ? callbacks->Notify : nullptr;
}

void qvTraderImpl::NotifyTradeSync(int user, unsigned kinds) {
    observers_.NotifySync(user, kinds);
}

void qvTraderImpl::AddTradeSyncObserver(qvEngine::ITradeSyncObserver* observer, unsigned flags) {
    observers_.Add(observer, flags);
}

void qvTraderImpl::RemoveTradeSyncObserver(qvEngine::ITradeSyncObserver* observer, unsigned flags) {
    observers_.Remove(observer, flags);
}

void qvTraderImpl::NotifyTradeRtn(RtnSubmit* rtn) {
    observers_.NotifyRtn(rtn);
}

bool qvTraderImpl::NotifyOrderLog(qvEngine::SOrderLog& log) {
    return observers_.NotifyOrderLog(log);
}

void qvTraderImpl::StopParallelCommand(unsigned long id) {
    hostLib::CParallelCommunicate::Instance()->StopCommand(static_cast<uintptr_t>(id));
}

void qvTraderImpl::StopCommand(const std::string& commandId) {
    if (hostLib::CommandMgr* manager = hostLib::CommandMgr::Instance()) {
        manager->StopCommand(commandId);
    }
}

void qvTraderImpl::Update(qvEngine::FeedbackParam* param) {
    auto* rates = param != nullptr ? param->As<UsrExRateParam>() : nullptr;
    if (rates == nullptr || param->Code != 2201 || param->Error != 0) {
        return;
    }
    exchange_rates_[rates->UserId] = rates->Rates;
}
