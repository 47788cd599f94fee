// One order or account operation as the UI module sees it, a row of the history-order query, and
// the request id an order call hands back.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "TradeKit/records/Export.h"

namespace tradeKit {

// What an order does, as the order lists show it (the value of Order::Action).
enum ETradeAction : int {
    TA_NONE = 0,
    TA_OPEN = 1,
    TA_CLOSE = 2,
    TA_CLOSE_YESTERDAY = 3,
    TA_REVERSE = 4,
    TA_CLEAR = 5,
    TA_CANCEL_ALL = 6,
    TA_CLOSE_ALL = 7,
    TA_CANCEL = 8,
    TA_CANCEL_AND_CLOSE = 9,
    TA_CLOSE_ONLY_AND_CLEAR = 10,
    TA_FREEZE = 11,
    TA_CLOSE_ONLY = 12,
    TA_STOP_AND_CLEAR = 13,
    TA_STOP_AND_CANCEL = 14,
};

// The field order and types are the UI module's interface.
struct TRADEKIT_EXPORT Order {
    int Initiator = -1;     // the initiating account
    std::string RequestId;  // the key of the cancel and modify calls
    std::string Id;         // the gateway's id of the order
    std::string InstrumentId;
    std::string ProductId;  // product (variety) code
    int IsSell = 0;
    int IsHedge = 0;  // 1 hedging, 0 speculation
    int DecInPrice = -1;
    ETradeAction Action = TA_OPEN;
    int VolTotalOriginal = 0;
    int VolRemain = 0;
    int OrderStatus = -2;  // qvEngine::EOrderStatus; -2 shows as the undefined state
    int PriceType = 3;     // 3 limit price, 2 market price
    int64_t Price = 0;
    std::string CreatedText;  // CreatedAt in the computer's local time, "%Y-%m-%d %H:%M:%S"
    int CreatedAt = 0;
    int UpdatedAt = 0;
    int64_t TradeAvgPrice = 0;
    int OrderSource = -1;  // qvEngine::EOrderSource
    int OrderSourceInitiator = 0;
    std::string EntryOrderRef;  // the entry order that a closing order belongs to

    Order();
    Order(const Order&);
    Order& operator=(const Order&);
    ~Order();

    // The text of one column of the order list: 0 direction, 1 hedge or speculation, 4 action
    // (style 0 or 1: how closes of today and yesterday are named), 5 source; other columns empty.
    std::string Description(int column, int style) const;
    // 1 for an open or close order (the only ones that can be cancelled), else 0.
    int CanCancelSubmit() const;
    // 0 when the text is exactly "卖出", else 1.
    static int BuyOrSell(const std::string& text);
};

struct TRADEKIT_EXPORT HistoryOrder {
    int Kind = 20;  // qvEngine::ESubmitKind
    tradeKit::Order Order;
    std::array<std::string, 16> HistoryTexts;  // as the trading module wrote them

    HistoryOrder();
    HistoryOrder(const HistoryOrder&);
    HistoryOrder& operator=(const HistoryOrder&);
    ~HistoryOrder();

    // 6 the kind, 7 the state (trigger states for strategies and conditional orders); other
    // columns empty.
    std::string Description(int column) const;
};

// Filled by the order calls with the request id of the order that was sent.
struct TRADEKIT_EXPORT Submit_Output {
    std::string RequestId;

    Submit_Output();
    Submit_Output(const Submit_Output&);
    Submit_Output& operator=(const Submit_Output&);
    ~Submit_Output();
};

}  // namespace tradeKit
