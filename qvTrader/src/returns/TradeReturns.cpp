// Trade returns (3000): a fill opens lots, closes the lots it names, or, on an exchange that nets
// buys against sells, closes lots of the opposite position and opens the rest; the order's
// remaining volume goes down and the fill joins the user's fills.
#include <algorithm>

#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"
#include "qvTraderImpl.h"
#include "returns/ReturnApply.h"

namespace qvtrader::returns {

using qvEngine::RefPtr;
using qvEngine::SPositionInfo;
using qvEngine::SSubmitInfo;

namespace {

struct SClosed {
    int Volume = 0;
    int64_t Margin = 0;
    int64_t Commission = 0;
    int64_t Gain = 0;
};

const SPositionInfo::Detail LotOf(const RtnSubmit& rtn,
                                  int volume,
                                  int64_t margin,
                                  int64_t commission) {
    SPositionInfo::Detail lot;
    lot.OrderId = rtn.Id;
    lot.ContractNo = rtn.ContractNo;
    lot.InitiatorId = rtn.InitiatorId;
    lot.Price = rtn.Price;
    lot.Volume = static_cast<uint32_t>(volume);
    lot.Margin = margin;
    lot.Commission = commission;
    lot.CreatedAt = rtn.Timestamp;
    return lot;
}

void OpenLot(qvTraderImpl& node,
             const RtnSubmit& rtn,
             const qvEngine::SPos& key,
             const SPositionInfo::Detail& lot) {
    const int user = rtn.Initiator;
    node.NoteChangedPosition(user, key);
    if (SPositionInfo* position = node.FindPositionInfo(user, key)) {
        position->OpenTime = rtn.Timestamp;
        position->Open(lot);
        return;
    }
    RefPtr<SPositionInfo> position = new SPositionInfo(key);
    position->ProductCode = rtn.ProductId;
    position->DecInPrice = rtn.DecInPrice;
    position->FirstOpenTime = rtn.Timestamp;
    position->OpenTime = rtn.Timestamp;
    position->Open(lot);
    node.GetPositionInfos(user).Add(position.get());
}

// Closes the return's lots on the position of key; false when there is no such position.
bool CloseLots(qvTraderImpl& node,
               const RtnSubmit& rtn,
               const qvEngine::SPos& key,
               int releasedFrozen,
               SClosed& closed) {
    const int user = rtn.Initiator;
    RefPtr<SPositionInfo> position = node.FindPositionInfo(user, key);
    if (!position || position->IsEmpty()) {
        return false;
    }
    node.NoteChangedPosition(user, key);
    position->Close(rtn.EntryContracts, rtn.Price, closed.Volume, closed.Margin, closed.Commission,
                    closed.Gain);
    if (position->IsEmpty()) {
        node.GetPositionInfos(user).Remove(position->Pos);
    } else {
        position->OpenTime = rtn.Timestamp;
        // What stays frozen never exceeds what is left to close.
        const int64_t left = position->Volume();
        position->FrozenVolume = static_cast<int>(
            std::clamp<int64_t>(int64_t{position->FrozenVolume} - releasedFrozen, 0, left));
    }
    return true;
}

// The order's remaining volume goes down; an order with nothing left leaves the store. A fill
// that comes before the order's accepted return leaves it submitted: that return then takes the
// fill's lots into account (and a close order freezes only what is left).
void CountFill(qvTraderImpl& node, const RtnSubmit& rtn, SSubmitInfo* order) {
    if (order == nullptr || order->OrderStatus == qvEngine::OS_SUBMITTED) {
        qvTraderImpl::SEarlyFills& early = node.GetEarlyFills()[rtn.Initiator][rtn.RequestId];
        early.Lots += rtn.VolTraded;
        for (const qvEngine::CContract& contract : rtn.EntryContracts) {
            early.Closed[contract.ContractNo] += contract.Volume;
        }
    }
    if (order == nullptr) {
        return;
    }
    order->VolRemain -= rtn.VolTraded;
    if (order->VolRemain <= 0) {
        node.GetSubmitInfos(rtn.Initiator).Remove(rtn.RequestId);
    } else if (order->OrderStatus != qvEngine::OS_SUBMITTED) {
        order->OrderStatus = qvEngine::OS_PART_TRADED;
    }
}

void AddFill(qvTraderImpl& node,
             const RtnSubmit& rtn,
             const qvEngine::SPos& key,
             int type,
             int64_t margin,
             int64_t winByExit) {
    RefPtr<qvEngine::STradedInfo> fill = new qvEngine::STradedInfo;
    fill->OrderLocalId = rtn.RequestId;
    fill->ContractNo = rtn.ContractNo;
    fill->Pos = key;
    fill->ProductCode = rtn.ProductId;
    fill->Currency = rtn.Currency;
    if (fill->Currency == -1) {
        if (qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET)) {
            fill->Currency = market->GetCurrency(key.InstrumentId);
        }
    }
    fill->Type = type;
    fill->Volume = rtn.VolTraded;
    fill->Price = rtn.Price;
    fill->Commission = rtn.Commission;
    fill->Margin = margin;
    fill->WinByExit = winByExit;
    fill->TradeTime = rtn.Timestamp;
    fill->TradeTimeMs = static_cast<int64_t>(rtn.Timestamp) * 1000000;
    node.GetTradedInfos(rtn.Initiator).Add(fill.get());
}

// amount x part / whole, rounded half away from zero, without overflow.
int64_t Share(int64_t amount, int part, int whole) {
    if (whole <= 0 || part == whole) {
        return amount;
    }
    const __int128 num = static_cast<__int128>(amount) * part;
    __int128 q = num / whole;
    __int128 r = num % whole;
    if (2 * (r < 0 ? -r : r) >= whole) {
        q += num < 0 ? -1 : 1;
    }
    return static_cast<int64_t>(q);
}

// The fill was applied already: nothing of it counts twice.
bool Repeated(qvTraderImpl& node, const RtnSubmit& rtn) {
    return node.GetTradedInfos(rtn.Initiator).Find(rtn.ContractNo) != nullptr;
}

}  // namespace

void OnOpenTrade(qvTraderImpl& node, const SReturn& ret) {
    const RtnSubmit& rtn = *ret.Rtn;
    if (Repeated(node, rtn)) {
        return;
    }
    RefPtr<SSubmitInfo> order = node.FindSubmitInfo(rtn.Initiator, rtn.RequestId);
    const qvEngine::SPos key = order ? order->Pos : rtn.Pos;
    OpenLot(node, rtn, key, LotOf(rtn, rtn.VolTraded, rtn.Margin, rtn.Commission));
    node.CalcUserCapital(rtn.Initiator);
    CountFill(node, rtn, order.get());
    AddFill(node, rtn, key, 1, rtn.Margin, 0);
    node.NotifyTradeSync(rtn.Initiator, 0x1F);
}

void OnCloseTrade(qvTraderImpl& node, const SReturn& ret) {
    const RtnSubmit& rtn = *ret.Rtn;
    if (Repeated(node, rtn)) {
        return;
    }
    RefPtr<SSubmitInfo> order = node.FindSubmitInfo(rtn.Initiator, rtn.RequestId);
    const qvEngine::SPos key = order ? order->Pos : rtn.Pos;
    const int released = order && order->OrderStatus != qvEngine::OS_SUBMITTED ? rtn.VolTraded : 0;
    SClosed closed;
    if (CloseLots(node, rtn, key, released, closed)) {
        node.CalcUserCapital(rtn.Initiator);
    }
    CountFill(node, rtn, order.get());
    AddFill(node, rtn, key, 2, closed.Margin, closed.Gain);
    node.NotifyTradeSync(rtn.Initiator, 0x1E);
}

void OnForeignTrade(qvTraderImpl& node, const SReturn& ret, int operation) {
    const RtnSubmit& rtn = *ret.Rtn;
    if (Repeated(node, rtn)) {
        return;
    }
    RefPtr<SSubmitInfo> order = node.FindSubmitInfo(rtn.Initiator, rtn.RequestId);
    const qvEngine::SPos key = order ? order->Pos : rtn.Pos;
    SClosed closed;
    if (!rtn.EntryContracts.empty()) {
        qvEngine::SPos target = key;
        if (operation == qvEngine::OP_OPEN) {
            target.Direction =
                key.Direction == qvEngine::TD_BUY ? qvEngine::TD_SELL : qvEngine::TD_BUY;
        }
        CloseLots(node, rtn, target, 0, closed);
    }
    const int rest = rtn.VolTraded - closed.Volume;
    if (operation != qvEngine::OP_CLOSE && rest > 0) {
        OpenLot(node, rtn, key,
                LotOf(rtn, rest, Share(rtn.Margin, rest, rtn.VolTraded),
                      Share(rtn.Commission, rest, rtn.VolTraded)));
    }
    node.CalcUserCapital(rtn.Initiator);
    CountFill(node, rtn, order.get());
    AddFill(node, rtn, key, operation, rtn.Margin, closed.Gain);
    node.NotifyTradeSync(rtn.Initiator, 0x1F);
}

}  // namespace qvtrader::returns
