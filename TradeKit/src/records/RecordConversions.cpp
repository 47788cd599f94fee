#include "RecordConversions.h"

#include "LocalTimeText.h"
#include "MarketLookups.h"
#include "qvEngine/records/TradeEnums.h"

namespace tradeKit {

namespace {

using namespace qvEngine;

ETradeAction ActionOf(int operation, int yesterday) {
    switch (operation) {
        case OP_OPEN:
            return TA_OPEN;
        case OP_CLOSE:
            return yesterday != 0 ? TA_CLOSE_YESTERDAY : TA_CLOSE;
        case OP_CLEAR:
            return TA_CLEAR;
        case OP_CANCEL_ALL:
            return TA_CANCEL_ALL;
        case OP_CLOSE_ALL:
            return TA_CLOSE_ALL;
        case OP_REVERSE:
            return TA_REVERSE;
        case OP_CANCEL_AND_CLOSE:
            return TA_CANCEL_AND_CLOSE;
        case OP_CLOSE_ONLY_AND_CLEAR:
            return TA_CLOSE_ONLY_AND_CLEAR;
        case OP_FREEZE:
            return TA_FREEZE;
        case OP_CLOSE_ONLY:
            return TA_CLOSE_ONLY;
        case OP_STOP_AND_CLEAR:
            return TA_STOP_AND_CLEAR;
        case OP_RESTRICT_AND_CANCEL_ALL:
            return TA_STOP_AND_CANCEL;
        case OP_CANCEL:
            return TA_CANCEL;
        default:
            return TA_NONE;
    }
}

// The key fields of a Position from the position's key.
void SetKey(Position& position, const SPos& pos) {
    position.InstrumentId = pos.InstrumentId;
    position.IsSell = pos.Direction != TD_BUY ? 1 : 0;
    position.IsYesterday = pos.Yesterday != 0 ? 1 : 0;
    position.IsHedge = pos.Aim != AIM_SPECULATION ? 1 : 0;
}

}  // namespace

void ToOrder(Order& order, const SSubmitInfo& info) {
    order.Initiator = info.Initiator;
    order.RequestId = info.RequestId;
    order.Id = info.Id;
    order.InstrumentId = info.Pos.InstrumentId;
    order.ProductId = info.ProductId;
    order.DecInPrice = info.DecInPrice;
    order.VolTotalOriginal = info.VolTotalOriginal;
    order.VolRemain = info.VolRemain;
    order.OrderStatus = info.OrderStatus;
    order.Price = info.Price;
    order.CreatedAt = static_cast<int>(info.CreatedAt);
    order.UpdatedAt = static_cast<int>(info.UpdatedAt);
    order.TradeAvgPrice = info.TradeAvgPrice;
    order.OrderSource = info.OrderSource;
    order.OrderSourceInitiator = info.OrderSourceInitiator;
    order.EntryOrderRef = info.EntryOrderRef;

    const bool buy = info.Pos.Direction == TD_BUY;
    // Closing or reversing a long sells.
    const bool closes = info.OffsetFlag == OP_CLOSE || info.OffsetFlag == OP_REVERSE;
    order.IsSell = (closes ? buy : !buy) ? 1 : 0;
    order.IsHedge = info.Pos.Aim != AIM_SPECULATION ? 1 : 0;
    order.Action = ActionOf(info.OffsetFlag, info.Pos.Yesterday);
    order.PriceType = info.IsLimit != 0 ? 3 : 2;
    records::LocalTimeText(info.CreatedAt, order.CreatedText);
}

void ToDeal(Deal& deal, const STradedInfo& info) {
    deal.OrderLocalId = info.OrderLocalId;
    deal.InstrumentId = info.Pos.InstrumentId;
    deal.ProductCode = info.ProductCode;
    deal.DecInPrice = info.DecInPrice;
    deal.Volume = info.Volume;
    deal.Price = info.Price;
    deal.Commission = info.Commission;
    deal.Margin = info.Margin;
    deal.WinByExit = info.WinByExit;
    deal.Currency = info.Currency;
    deal.TradeTime = static_cast<int>(info.TradeTime);

    const bool buy = info.Pos.Direction == TD_BUY;
    deal.OffsetKind = 1;
    deal.IsSell = buy ? 0 : 1;
    deal.IsHedge = info.Pos.Aim != AIM_SPECULATION ? 1 : 0;
    if (info.Type != 1 && records::IsDomestic(info.Pos.InstrumentId)) {
        // A closing fill sells a long position.
        deal.OffsetKind = info.Pos.Yesterday != 0 ? 3 : 2;
        deal.IsSell = buy ? 1 : 0;
    }
    records::LocalTimeText(info.TradeTime, deal.TradeTimeText);
}

void ToPosition(Position& position, const SPositionInfo& info) {
    SetKey(position, info.Pos);
    position.Commission = info.Commission();
    position.Margin = info.Margin();
    position.FrozenVolume = records::IsDomestic(info.Pos.InstrumentId) ? info.FrozenVolume : 0;
    position.FirstOpenTime = static_cast<int>(info.FirstOpenTime);
    position.OpenTime = static_cast<int>(info.OpenTime);
    position.Lots.clear();
    position.Lots.reserve(info.Details.size());
    for (const SPositionInfo::Detail& lot : info.Details) {
        position.Lots.push_back({lot.Price, static_cast<int>(lot.Volume)});
    }
}

void ToLotPositions(std::vector<Position>& out, const SPositionInfo& info) {
    if (info.Details.empty()) {
        return;
    }
    Position row;
    SetKey(row, info.Pos);
    const bool domestic = records::IsDomestic(info.Pos.InstrumentId);
    for (const SPositionInfo::Detail& lot : info.Details) {
        row.OrderId = lot.OrderId;
        row.ContractNo = lot.ContractNo;
        row.FrozenVolume = domestic ? lot.FrozenVolume : 0;
        row.Lots.assign(1, PositionLot{lot.Price, static_cast<int>(lot.Volume)});
        row.Commission = lot.Commission;
        row.Margin = lot.Margin;
        row.FirstOpenTime = static_cast<int>(lot.CreatedAt);
        row.OpenTime = static_cast<int>(lot.CreatedAt);
        out.push_back(row);
    }
}

SPos ToSPos(const PositionKey& key) {
    return SPos(key.InstrumentId, key.IsSell != 0 ? TD_SELL : TD_BUY, key.IsYesterday != 0 ? 1 : 0,
                key.IsHedge != 0 ? AIM_HEDGE : AIM_SPECULATION);
}

}  // namespace tradeKit
