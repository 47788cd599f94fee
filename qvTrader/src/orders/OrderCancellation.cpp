#include "orders/OrderCancellation.h"

#include "qvEngine/trade/OrderRecords.h"
#include "qvTraderImpl.h"

namespace qvtrader {

using qvEngine::SSubmitInfo;

namespace {

bool Holds(const SSubmitInfo& order) {
    return order.OrderStatus == qvEngine::OS_REPORTED ||
           order.OrderStatus == qvEngine::OS_PENDING ||
           order.OrderStatus == qvEngine::OS_PART_TRADED;
}

// A cancelled order is shown in the cancelled state before it leaves the store, so that an
// observer waiting for its cancellation (a modification) sees it, whatever state it was in. An
// order still waiting for the gateway that the gateway refused leaves as it is.
void Leave(qvTraderImpl& node, int user, SSubmitInfo& order, LeaveCause cause) {
    if (cause == LeaveCause::kCancelled || Holds(order)) {
        order.OrderStatus = qvEngine::OS_CANCELLED;
        node.NotifyTradeSync(user, TRADE_SYNC_SUBMIT_END | TRADE_SYNC_SUBMIT);
    }
    node.GetSubmitInfos(user).Remove(order.RequestId);
}

// A frozen count never drops below zero: releasing more than was frozen frees what is there.
void Release(int& frozen, int64_t volume) {
    if (volume <= 0) {
        return;
    }
    frozen = volume >= frozen ? 0 : frozen - static_cast<int>(volume);
}

void Cancelled(int user, const std::string& requestId, bool openOnly, LeaveCause cause) {
    qvTraderImpl* node = qvTraderImpl::Registered();
    if (node == nullptr) {
        return;
    }
    qvEngine::RefPtr<SSubmitInfo> order = node->FindSubmitInfo(user, requestId);
    if (!order) {
        if (openOnly) {
            // A conditional order is kept apart from the orders.
            RemoveUserPrefill(user, requestId);
            node->NotifyTradeSync(user, TRADE_SYNC_STRATEGY);
        }
        return;
    }
    if (openOnly && order->OffsetFlag != qvEngine::OP_OPEN) {
        return;
    }
    if (!order->Id.empty()) {
        SetUserWinlossStrategies(nullptr, nullptr, user, PositionLegsKey{order->Pos, order->Id});
    }
    if (Holds(*order) || order->OrderStatus == qvEngine::OS_SUBMITTED) {
        Leave(*node, user, *order, cause);
        node->NotifyTradeSync(user, TRADE_SYNC_SUBMIT);
    }
}

}  // namespace

void OnOpenOrderCancelled(int user, const std::string& requestId, LeaveCause cause) {
    Cancelled(user, requestId, true, cause);
}

void OnForeignOrderCancelled(int user, const std::string& requestId, LeaveCause cause) {
    Cancelled(user, requestId, false, cause);
}

void OnCloseOrderCancelled(int user, const RtnSubmit& rtn, LeaveCause cause) {
    qvTraderImpl* node = qvTraderImpl::Registered();
    if (node == nullptr) {
        return;
    }
    qvEngine::RefPtr<SSubmitInfo> order = node->FindSubmitInfo(user, rtn.RequestId);
    if (!order) {
        RemoveUserPrefill(user, rtn.RequestId);
        node->NotifyTradeSync(user, TRADE_SYNC_STRATEGY);
        return;
    }
    if (order->OffsetFlag != qvEngine::OP_CLOSE) {
        return;
    }
    if (Holds(*order)) {
        node->NoteChangedPosition(user, order->Pos);
        if (qvEngine::SPositionInfo* position = node->FindPositionInfo(user, order->Pos)) {
            Release(position->FrozenVolume, order->VolRemain);
            for (const qvEngine::CContract& contract : rtn.EntryContracts) {
                for (qvEngine::SPositionInfo::Detail& lot : position->Details) {
                    if (lot.ContractNo == contract.ContractNo) {
                        Release(lot.FrozenVolume, contract.Volume);
                        break;
                    }
                }
            }
        }
        Leave(*node, user, *order, cause);
    } else if (order->OrderStatus == qvEngine::OS_SUBMITTED) {
        Leave(*node, user, *order, cause);
    }
    node->NotifyTradeSync(user, TRADE_SYNC_POSITION | TRADE_SYNC_SUBMIT);
}

bool OnOrderWithdrawn(int user, const std::string& requestId) {
    qvTraderImpl* node = qvTraderImpl::Registered();
    if (node == nullptr) {
        return false;
    }
    qvEngine::RefPtr<SSubmitInfo> order = node->FindSubmitInfo(user, requestId);
    if (!order) {
        return false;
    }
    node->NoteChangedOrder(user, requestId);
    if (order->OffsetFlag == qvEngine::OP_CLOSE) {
        RtnSubmit rtn;
        rtn.RequestId = requestId;
        rtn.EntryContracts = order->EntryContracts;
        OnCloseOrderCancelled(user, rtn);
        return true;
    }
    Leave(*node, user, *order, LeaveCause::kCancelled);
    return true;
}

}  // namespace qvtrader
