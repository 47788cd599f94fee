#include "capital/CapitalCollectors.h"

#include "TraderCommands.h"
#include "capital/ReloadMerge.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"
#include "qvTraderImpl.h"
#include "rates/UserRateCmds.h"

namespace qvtrader {

using qvEngine::RefPtr;

namespace {

constexpr unsigned kLoadedKinds = TRADE_SYNC_CAPITAL | TRADE_SYNC_POSITION | TRADE_SYNC_SUBMIT;

// The position holding a lot of the order, the last such one; null when none.
const qvEngine::SPositionInfo* PositionOfOrder(const qvEngine::PositionInfos& positions,
                                               const std::string& orderId) {
    const qvEngine::SPositionInfo* found = nullptr;
    for (int i = 0; i < positions.GetCount(); ++i) {
        const qvEngine::SPositionInfo* position = positions.GetAt(i);
        for (const qvEngine::SPositionInfo::Detail& lot : position->Details) {
            if (lot.OrderId == orderId) {
                found = position;
                break;
            }
        }
    }
    return found;
}

}  // namespace

CUserDataCollector::CUserDataCollector(int user) : user_(user) {
    if (qvTraderImpl* node = qvTraderImpl::Registered()) {
        node->BeginReload(user_);
        reloading_ = true;
    }
}

bool CUserDataCollector::Collect(FeedbackParam* param) {
    if (param == nullptr) {
        return false;
    }
    switch (param->Code) {
        case QUERY_SUBMITS:
            if (auto* orders = dynamic_cast<SubmitParam*>(param); orders && param->Error == 0) {
                orders_ = orders->Submits;
                strategies_ = orders->Strategies;
                prefills_ = orders->Prefills;
                has_orders_ = true;
            }
            return true;
        case QUERY_CAPITAL:
            if (auto* capital = dynamic_cast<CapitalParam*>(param); capital && param->Error == 0) {
                base_currency_ = capital->BaseCurrency;
                capitals_ = capital->Capitals;
                has_capital_ = true;
            }
            return true;
        case QUERY_POSITIONS_FOR_CAPITAL:
            if (auto* positions = dynamic_cast<PositionParam*>(param);
                positions && param->Error == 0) {
                positions_ = positions->Positions;
                has_positions_ = true;
            }
            return true;
        default:
            return false;
    }
}

void CUserDataCollector::Apply(bool aborted) {
    qvTraderImpl* node = qvTraderImpl::Registered();
    qvTraderImpl::SReloadChanges changed;
    if (reloading_ && node != nullptr) {
        changed = node->EndReload(user_);
    }
    reloading_ = false;
    qvClientBase* client = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
    if (node == nullptr || client == nullptr) {
        return;
    }
    if (aborted) {
        qvEngine::CLog::instance()->Error("[Trader ] [用户:%d数据刷新未完成, 保留原有数据]", user_);
    } else {
        CapitalEntry& entry = node->GetCapitalMap()[user_];
        if (has_capital_) {
            entry.Capitals = capitals_;
            entry.BaseCurrency = base_currency_;
        }
        if (has_positions_) {
            qvEngine::PositionInfos& store = node->GetPositionInfos(user_);
            MergeReloadedPositions(positions_, store, changed.Positions);
            store = positions_;
        }
        if (has_orders_) {
            qvEngine::SubmitInfos& store = node->GetSubmitInfos(user_);
            MergeReloadedOrders(orders_, store, changed.Orders);
            store = orders_;
            node->GetWinlossStrategyMap()[user_].clear();
            const qvEngine::PositionInfos& positions = node->GetPositionInfos(user_);
            for (const PositionLegs& legs : strategies_) {
                PositionLegsKey key = legs.Key;
                if (!key.OrderId.empty()) {
                    if (const qvEngine::SPositionInfo* held =
                            PositionOfOrder(positions, key.OrderId)) {
                        key.Pos = held->Pos;
                    }
                }
                SetUserWinlossStrategies(legs.TakeProfit, legs.StopLoss, user_, key);
            }
            node->GetPrefills(user_) = prefills_;
        }
        if (client->GetClientMode() == 0) {
            node->CalcUserCapital(user_);
        }
    }
    const auto entry = node->GetCapitalMap().find(user_);
    if (entry != node->GetCapitalMap().end()) {
        entry->second.Loaded = 1;
    }
    node->NotifyTradeSync(user_, kLoadedKinds);
}

CCalcUsrCapCmd::~CCalcUsrCapCmd() {
    collector_.Apply(false);
}

CCalcUsrCapNewCmd::CCalcUsrCapNewCmd(int user, unsigned phase) : collector_(user), phase_(phase) {
    if (qvNetwork* network = qvGetNode<qvNetwork>(NODE_NETWORK)) {
        network->AddQueryUser(this);
    }
}

CCalcUsrCapNewCmd::~CCalcUsrCapNewCmd() {
    collector_.Apply(aborted_ || (phase_ & PHASE_TIMED_OUT) != 0 || IsStopped() != 0);
    if (qvNetwork* network = qvGetNode<qvNetwork>(NODE_NETWORK)) {
        network->RemoveQueryUser(this);
    }
}

void CCalcUsrCapNewCmd::Adopt(hostLib::ICommand& command) {
    command.addObserver(*this);
    command.addObserver(static_cast<qvEngine::IFeedbackObserver*>(this));
}

int CCalcUsrCapNewCmd::NextCommands(int, std::list<RefPtr<hostLib::ICommand>>& out) {
    if ((phase_ & PHASE_TIMED_OUT) != 0 || aborted_ || IsStopped() != 0) {
        return 1;
    }
    if ((phase_ & PHASE_RATES_ASKED) == 0) {
        RefPtr<hostLib::ICommand> margin = new CQryUsrMarginCmd(UserId());
        RefPtr<hostLib::ICommand> commission = new CQryUsrCommissionCmd(UserId());
        RefPtr<hostLib::ICommand> currency = new CQryUsrCurrencyRateCmd(UserId());
        for (const RefPtr<hostLib::ICommand>& command : {margin, commission, currency}) {
            Adopt(*command);
            out.push_back(command);
        }
        if (qvTraderImpl* node = qvTraderImpl::Registered()) {
            currency->addObserver(static_cast<qvEngine::IFeedbackObserver*>(node));
        }
        phase_ |= PHASE_RATES_ASKED;
        return 2;
    }
    if ((phase_ & PHASE_RATES_DONE) != PHASE_RATES_DONE) {
        return 2;  // asked again when the next rate answer has ended its command
    }
    qvTraderImpl* node = qvTraderImpl::Registered();
    std::list<RefPtr<hostLib::ICommand>> queries;
    for (int code : {QUERY_POSITIONS_FOR_CAPITAL, QUERY_SUBMITS, QUERY_CAPITAL}) {
        RefPtr<hostLib::ICommand> query =
            node != nullptr ? node->Commands().NewUserQuery(code, UserId()) : nullptr;
        if (!query) {
            qvEngine::CLog::instance()->Error("[Trader ] [用户:%d无法查询%d, 资金刷新中止]",
                                              UserId(), code);
            aborted_ = true;
            return 1;
        }
        Adopt(*query);
        queries.push_back(query);
    }
    out.splice(out.end(), queries);
    return 3;
}

void CCalcUsrCapNewCmd::OnCommandTimeout(const hostLib::ICommand*) {
    phase_ |= PHASE_TIMED_OUT;
}

bool CCalcUsrCapNewCmd::IsSameAs(const hostLib::INewCommand* other) {
    const auto* same = dynamic_cast<const CCalcUsrCapNewCmd*>(other);
    return same != nullptr && same->UserId() == UserId();
}

void CCalcUsrCapNewCmd::Update(FeedbackParam* param) {
    if (param != nullptr && param->Code == CMD_USER_CURRENCY_RATE) {
        phase_ |= PHASE_EXCHANGE;
        return;
    }
    collector_.Collect(param);
}

void CCalcUsrCapNewCmd::Update(qvEngine::SBasicFeedback& feedback) {
    if (feedback.code == CMD_USER_COMMISSION) {
        phase_ |= PHASE_COMMISSION;
    } else if (feedback.code == CMD_USER_MARGIN) {
        phase_ |= PHASE_MARGIN;
    }
}

}  // namespace qvtrader
