// Order returns (3003): accepted, filled, cancelled and cancel-failed orders, account actions, the
// legs kept per position and the conditional orders.
#include <algorithm>
#include <map>

#include "MarketFacts.h"
#include "orders/OrderCancellation.h"
#include "queries/StopLegs.h"
#include "qvEngine/json/JsonRead.h"
#include "qvTraderImpl.h"
#include "returns/ReturnApply.h"

namespace qvtrader::returns {

using qvEngine::RefPtr;
using qvEngine::SSubmitInfo;

namespace {

enum EAccepted { ACCEPTED_OPEN, ACCEPTED_FOREIGN };

// An order that came back with an accepted state may go on: a submitted order becomes reported
// or pending, a reported one pending.
bool MayAdvance(const SSubmitInfo& order, int status) {
    return (order.OrderStatus == qvEngine::OS_SUBMITTED &&
            (status == qvEngine::OS_REPORTED || status == qvEngine::OS_PENDING)) ||
           (order.OrderStatus == qvEngine::OS_REPORTED && status == qvEngine::OS_PENDING);
}

using SEarlierFills = qvTraderImpl::SEarlyFills;

// The fills of an order that came before its accepted return, taken out of the node's record.
SEarlierFills EarlierFills(qvTraderImpl& node, int user, const std::string& requestId) {
    SEarlierFills earlier;
    const auto list = node.GetEarlyFills().find(user);
    if (list == node.GetEarlyFills().end()) {
        return earlier;
    }
    const auto entry = list->second.find(requestId);
    if (entry != list->second.end()) {
        earlier = std::move(entry->second);
        list->second.erase(entry);
    }
    return earlier;
}

// The order as the return describes it, in the submitted state (a close with the lots it names),
// less the lots its earlier fills took.
RefPtr<SSubmitInfo> NewOrder(int user, const RtnSubmit& rtn, int operation, int filledLots) {
    RefPtr<SSubmitInfo> order = new SSubmitInfo;
    order->Initiator = user;
    order->RequestId = rtn.RequestId;
    order->Id = rtn.Id;
    order->Pos = rtn.Pos;
    order->ProductId = rtn.ProductId;
    order->OffsetFlag = operation;
    order->OrderStatus = qvEngine::OS_SUBMITTED;
    order->IsLimit = rtn.OrderType != 6 ? 1 : 0;
    order->Price = rtn.Price;
    order->VolTotalOriginal = rtn.VolTotalOriginal;
    order->VolRemain = rtn.VolTotalOriginal - filledLots;
    order->CreatedAt = rtn.Timestamp;
    order->OrderSource = rtn.OrderSource;
    order->OrderSourceInitiator = rtn.OrderSourceInitiator;
    if (operation == qvEngine::OP_CLOSE) {
        order->EntryOrderRef = rtn.EntryOrderRef;
        order->EntryTradeRef = rtn.EntryTradeRef;
    }
    return order;
}

// The order an accepted state updates: the stored one (found) when its state may advance, taking
// the return's id when it has none, else null; without a stored one, a new one as the return
// describes it, stored, unless fills that came first took all of its lots. earlier: the fills
// that came before the order was accepted (a stored order stays submitted through them).
RefPtr<SSubmitInfo> AcceptedOrder(qvTraderImpl& node,
                                  const RtnSubmit& rtn,
                                  RefPtr<SSubmitInfo> found,
                                  int operation,
                                  SEarlierFills& earlier) {
    if (!found) {
        earlier = EarlierFills(node, rtn.Initiator, rtn.RequestId);
        if (earlier.Lots > 0 && rtn.VolTotalOriginal - earlier.Lots <= 0) {
            return nullptr;
        }
        RefPtr<SSubmitInfo> order = NewOrder(rtn.Initiator, rtn, operation, earlier.Lots);
        node.GetSubmitInfos(rtn.Initiator).Add(order.get());
        return order;
    }
    if (!MayAdvance(*found, rtn.OrderStatus)) {
        return nullptr;
    }
    if (found->OrderStatus == qvEngine::OS_SUBMITTED) {
        earlier = EarlierFills(node, rtn.Initiator, rtn.RequestId);
    }
    if (found->Id.empty()) {
        found->Id = rtn.Id;
    }
    return found;
}

// The state an accepted return leaves: part traded when fills came before it.
int AcceptedState(int status, const SEarlierFills& earlier) {
    return earlier.Lots > 0 ? qvEngine::OS_PART_TRADED : status;
}

void Accepted(qvTraderImpl& node, const SReturn& ret, EAccepted kind) {
    const RtnSubmit& rtn = *ret.Rtn;
    const int user = rtn.Initiator;
    RefPtr<SSubmitInfo> order = node.FindSubmitInfo(user, rtn.RequestId);
    if (!rtn.Id.empty() || (order && !order->Id.empty())) {
        SetLegs(node, user,
                PositionLegsKey{order ? order->Pos : rtn.Pos, !rtn.Id.empty() ? rtn.Id : order->Id},
                ret.TakeProfit, ret.StopLoss);
    }
    SEarlierFills earlier;
    order = AcceptedOrder(node, rtn, std::move(order), qvEngine::OP_OPEN, earlier);
    if (!order) {
        return;
    }
    if (kind == ACCEPTED_FOREIGN || order->OffsetFlag == qvEngine::OP_OPEN) {
        // Only a submitted order's volume is set: the lots of fills that came first are gone.
        if (rtn.OrderStatus == qvEngine::OS_REPORTED ||
            order->OrderStatus == qvEngine::OS_SUBMITTED) {
            order->VolRemain = order->VolTotalOriginal - earlier.Lots;
        }
        order->OrderStatus = AcceptedState(rtn.OrderStatus, earlier);
    }
    node.NotifyTradeSync(user, TRADE_SYNC_SUBMIT);
}

// Adds volume to a frozen count, never past what is held.
void Freeze(int& frozen, int64_t volume, int64_t held) {
    if (volume <= 0) {
        return;
    }
    const int64_t total =
        std::clamp<int64_t>(int64_t{frozen} + volume, 0, std::max<int64_t>(held, 0));
    frozen = static_cast<int>(total);
}

void CloseAccepted(qvTraderImpl& node, const SReturn& ret) {
    const RtnSubmit& rtn = *ret.Rtn;
    const int user = rtn.Initiator;
    SEarlierFills earlier;
    RefPtr<SSubmitInfo> order = AcceptedOrder(node, rtn, node.FindSubmitInfo(user, rtn.RequestId),
                                              qvEngine::OP_CLOSE, earlier);
    if (!order) {
        return;
    }
    if (order->OffsetFlag != qvEngine::OP_CLOSE) {
        return;
    }
    order->EntryOrderRef = rtn.EntryOrderRef;
    if (!rtn.EntryContracts.empty()) {
        // Kept for a cancellation answered before the order's cancellation return.
        order->EntryContracts = rtn.EntryContracts;
    }
    if (rtn.OrderStatus == qvEngine::OS_REPORTED || order->OrderStatus == qvEngine::OS_SUBMITTED) {
        // What fills that came first closed is frozen no more.
        const int untraded = order->VolTotalOriginal - earlier.Lots;
        node.NoteChangedPosition(user, order->Pos);
        if (qvEngine::SPositionInfo* position = node.FindPositionInfo(user, order->Pos)) {
            Freeze(position->FrozenVolume, untraded, position->Volume());
            for (const qvEngine::CContract& contract : rtn.EntryContracts) {
                for (qvEngine::SPositionInfo::Detail& lot : position->Details) {
                    if (lot.ContractNo == contract.ContractNo) {
                        const auto closed = earlier.Closed.find(contract.ContractNo);
                        Freeze(lot.FrozenVolume,
                               int64_t{contract.Volume} -
                                   (closed != earlier.Closed.end() ? closed->second : 0),
                               lot.Volume);
                        break;
                    }
                }
            }
        }
        order->VolRemain = untraded;
        order->OrderStatus = AcceptedState(rtn.OrderStatus, earlier);
        node.NotifyTradeSync(user, TRADE_SYNC_POSITION);
    } else {
        order->OrderStatus = qvEngine::OS_PENDING;
    }
    node.NotifyTradeSync(user, TRADE_SYNC_SUBMIT);
}

void CancelFailed(qvTraderImpl& node, const SReturn& ret) {
    node.NotifyTradeRtn(ret.Rtn.get());
}

// States 4 and 5 of an open order: the legs of its position are the order's.
void Filling(qvTraderImpl& node, const SReturn& ret) {
    const RtnSubmit& rtn = *ret.Rtn;
    SetLegs(node, rtn.Initiator, PositionLegsKey{rtn.Pos, rtn.Id}, ret.TakeProfit, ret.StopLoss);
    node.NotifyTradeSync(rtn.Initiator, TRADE_SYNC_STRATEGY | TRADE_SYNC_SUBMIT);
}

// The return of an order that opens lots (an open order, or a foreign one on an exchange that
// nets): accepted, filling, cancelled (by cancelled) or its cancellation refused.
void OnOpeningOrderReturn(qvTraderImpl& node,
                          const SReturn& ret,
                          EAccepted kind,
                          void (*cancelled)(int user,
                                            const std::string& requestId,
                                            LeaveCause cause)) {
    const RtnSubmit& rtn = *ret.Rtn;
    switch (rtn.OrderStatus) {
        case qvEngine::OS_REPORTED:
        case qvEngine::OS_PENDING:
            Accepted(node, ret, kind);
            break;
        case qvEngine::OS_PART_TRADED:
        case qvEngine::OS_TRADED:
            Filling(node, ret);
            break;
        case qvEngine::OS_CANCELLED:
            cancelled(rtn.Initiator, rtn.RequestId, LeaveCause::kCancelled);
            break;
        case qvEngine::OS_CANCEL_FAILED:
            CancelFailed(node, ret);
            break;
        default:
            break;
    }
}

}  // namespace

void SetLegs(qvTraderImpl& node,
             int user,
             const PositionLegsKey& key,
             const RefPtr<WinlossStrategy>& takeProfit,
             const RefPtr<WinlossStrategy>& stopLoss) {
    if (!takeProfit && !stopLoss) {
        const auto list = node.GetWinlossStrategyMap().find(user);
        if (list == node.GetWinlossStrategyMap().end() ||
            std::none_of(list->second.begin(), list->second.end(),
                         [&](const PositionLegs& legs) { return legs.Key.Matches(key); })) {
            return;
        }
    }
    SetUserWinlossStrategies(takeProfit, stopLoss, user, key);
}

void OnOpenOrderReturn(qvTraderImpl& node, const SReturn& ret) {
    OnOpeningOrderReturn(node, ret, ACCEPTED_OPEN, OnOpenOrderCancelled);
}

void OnCloseOrderReturn(qvTraderImpl& node, const SReturn& ret) {
    const RtnSubmit& rtn = *ret.Rtn;
    switch (rtn.OrderStatus) {
        case qvEngine::OS_REPORTED:
        case qvEngine::OS_PENDING:
            CloseAccepted(node, ret);
            break;
        case qvEngine::OS_CANCELLED:
            OnCloseOrderCancelled(rtn.Initiator, rtn);
            break;
        case qvEngine::OS_CANCEL_FAILED:
            CancelFailed(node, ret);
            break;
        default:
            break;
    }
}

void OnForeignOrderReturn(qvTraderImpl& node, const SReturn& ret) {
    OnOpeningOrderReturn(node, ret, ACCEPTED_FOREIGN, OnForeignOrderCancelled);
}

void OnActionReturn(qvTraderImpl& node, const SReturn& ret, int operation) {
    const RtnSubmit& rtn = *ret.Rtn;
    const int user = rtn.Initiator;
    if (SSubmitInfo* known = node.FindSubmitInfo(user, rtn.RequestId)) {
        if (rtn.OrderStatus == qvEngine::OS_PROCESSING) {
            known->OrderStatus = qvEngine::OS_PROCESSING;
        } else if (rtn.OrderStatus == qvEngine::OS_DONE || rtn.OrderStatus == qvEngine::OS_FAILED) {
            node.GetSubmitInfos(user).Remove(rtn.RequestId);
        }
    } else if (rtn.OrderStatus == qvEngine::OS_PROCESSING) {
        RefPtr<SSubmitInfo> action = new SSubmitInfo;
        action->Initiator = user;
        action->RequestId = rtn.RequestId;
        action->Pos = rtn.Pos;
        action->OffsetFlag = operation;
        action->OrderStatus = qvEngine::OS_PROCESSING;
        action->OrderSource = rtn.OrderSource;
        action->OrderSourceInitiator = rtn.OrderSourceInitiator;
        action->CreatedAt = rtn.Timestamp;
        action->Kind = qvEngine::SK_ACTION;
        node.GetSubmitInfos(user).Add(action.get());
    }
    node.NotifyTradeSync(user, TRADE_SYNC_SUBMIT);
}

void OnLegsEdited(qvTraderImpl& node, const SReturn& ret) {
    const RtnSubmit& rtn = *ret.Rtn;
    const PositionLegsKey key{rtn.Pos, std::string()};
    if (rtn.OrderStatus == qvEngine::OS_PENDING) {
        SetUserWinlossStrategies(ret.TakeProfit, ret.StopLoss, rtn.Initiator, key);
    } else if (rtn.OrderStatus == qvEngine::OS_CANCELLED) {
        SetUserWinlossStrategies(nullptr, nullptr, rtn.Initiator, key);
    } else {
        return;
    }
    node.NotifyTradeSync(rtn.Initiator, TRADE_SYNC_STRATEGY);
}

void OnConditionalOrder(qvTraderImpl& node, const SReturn& ret) {
    const RtnSubmit& rtn = *ret.Rtn;
    if (rtn.OrderStatus != qvEngine::OS_PENDING) {
        RemoveUserPrefill(rtn.Initiator, rtn.RequestId);
        node.NotifyTradeSync(rtn.Initiator, TRADE_SYNC_STRATEGY);
        return;
    }
    qvEngine::Prefill prefill;
    prefill.RequestId = rtn.RequestId;
    prefill.Id = rtn.Id;
    if (ret.CondOrderType == 1) {
        prefill.CondOrderType = qvEngine::PF_BY_TIME;
        prefill.ScheduledTime = ret.ScheduledTime;
    } else {
        prefill.CondOrderType = qvEngine::PF_BY_PRICE;
        prefill.StopBelow = ret.CondOrderStop != "U" ? 1 : 0;
        prefill.CondOrderPrice = ret.CondOrderPrice;
    }
    prefill.InstrumentId = rtn.Pos.InstrumentId;
    const bool buy = rtn.Pos.Direction == qvEngine::TD_BUY;
    if (market::IsDomestic(prefill.InstrumentId) != 0) {
        prefill.OffsetFlag = ret.Operation;
        prefill.IsSell = ret.Operation == qvEngine::OP_OPEN ? !buy : buy;
    } else {
        prefill.OffsetFlag = qvEngine::OP_OPEN;
        prefill.IsSell = !buy;
    }
    prefill.PosType = rtn.Pos.Yesterday != 0 ? qvEngine::POS_YESTERDAY : qvEngine::POS_TODAY;
    prefill.HedgeFlag =
        rtn.Pos.Aim == qvEngine::AIM_HEDGE ? qvEngine::AIM_HEDGE : qvEngine::AIM_SPECULATION;
    prefill.Price = rtn.OrderType == 6 ? qvEngine::SExePrice()
                                       : qvEngine::SExePrice(qvEngine::PK_LIMIT, rtn.Price);
    prefill.Volume = rtn.VolTotalOriginal;
    SetPrefillLegs(prefill, ret.TakeProfit.get(), ret.StopLoss.get());
    AddUserPrefill(rtn.Initiator, prefill);
    node.NotifyTradeSync(rtn.Initiator, TRADE_SYNC_STRATEGY);
}

}  // namespace qvtrader::returns
