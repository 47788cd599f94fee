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

// A frozen count never drops below zero: releasing more than was frozen frees what is there.
void Release(int& frozen, int64_t volume) {
    if (volume <= 0) {
        return;
    }
    frozen = volume >= frozen ? 0 : frozen - static_cast<int>(volume);
}

void Cancelled(int user, const std::string& requestId, bool openOnly) {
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
    if (Holds(*order)) {
        order->OrderStatus = qvEngine::OS_CANCELLED;
        node->NotifyTradeSync(user, TRADE_SYNC_SUBMIT_END | TRADE_SYNC_SUBMIT);
        node->GetSubmitInfos(user).Remove(requestId);
        node->NotifyTradeSync(user, TRADE_SYNC_SUBMIT);
    } else if (order->OrderStatus == qvEngine::OS_SUBMITTED) {
        node->GetSubmitInfos(user).Remove(requestId);
        node->NotifyTradeSync(user, TRADE_SYNC_SUBMIT);
    }
}

}  // namespace

void OnOpenOrderCancelled(int user, const std::string& requestId) {
    Cancelled(user, requestId, true);
}

void OnForeignOrderCancelled(int user, const std::string& requestId) {
    Cancelled(user, requestId, false);
}

void OnCloseOrderCancelled(int user, const RtnSubmit& rtn) {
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
        node->GetSubmitInfos(user).Remove(rtn.RequestId);
    } else if (order->OrderStatus == qvEngine::OS_SUBMITTED) {
        node->GetSubmitInfos(user).Remove(rtn.RequestId);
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
    if (order->OffsetFlag == qvEngine::OP_CLOSE) {
        RtnSubmit rtn;
        rtn.RequestId = requestId;
        rtn.EntryContracts = order->EntryContracts;
        OnCloseOrderCancelled(user, rtn);
        return true;
    }
    node->GetSubmitInfos(user).Remove(requestId);
    return true;
}

}  // namespace qvtrader
