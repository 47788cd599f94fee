// One fill as the UI module sees it.
#pragma once

#include <cstdint>
#include <string>

#include "TradeKit/records/Export.h"

namespace tradeKit {

// The field order and types are the UI module's interface.
struct TRADEKIT_EXPORT Deal {
    std::string InstrumentId;
    std::string ProductCode;
    std::string SpareText1;  // never filled
    int IsHedge = 0;
    int IsSell = 0;
    int OffsetKind = 1;  // 1 open, 2 close of today's position, 3 close of yesterday's
    int DecInPrice = -1;
    int Volume = 0;
    int64_t Price = 0;
    int64_t Commission = 0;     // cents
    std::string TradeTimeText;  // TradeTime in the computer's local time, "%Y-%m-%d %H:%M:%S"
    int TradeTime = 0;
    std::string OrderLocalId;  // local id of the order that was filled
    int Currency = -1;
    std::string SpareText2;  // never filled
    int64_t Margin = 0;      // cents
    int64_t WinByExit = 0;   // cents realised by a closing fill

    Deal();
    Deal(const Deal&);
    Deal& operator=(const Deal&);
    ~Deal();

    // 0 direction, 1 hedge or speculation, 4 open or close (style 0 or 1: how closes of today and
    // yesterday are named; domestic products only); other columns empty.
    std::string Description(int column, int style) const;
    // 0 when the text is exactly "卖出", else 1.
    static int BuyOrSell(const std::string& text);
};

}  // namespace tradeKit
