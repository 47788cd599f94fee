#include "TradeKit/records/Deal.h"

#include "MarketLookups.h"
#include "TradeKit/records/Order.h"
#include "ValueMembers.h"

namespace tradeKit {

TRADEKIT_VALUE_MEMBERS(Deal);

namespace {

// Column 4 of a fill of a domestic product.
std::string OffsetText(int offsetKind, int style, bool exchange1) {
    if (style == 1) {
        return offsetKind == 1 ? "开仓" : offsetKind == 3 ? "平仓" : "平今";
    }
    if (style == 0 && exchange1) {
        return offsetKind == 1 ? "开仓" : offsetKind == 3 ? "平昨" : "平今";
    }
    if (style == 0) {
        return offsetKind == 1 ? "开仓" : "平仓";
    }
    return {};
}

}  // namespace

std::string Deal::Description(int column, int style) const {
    switch (column) {
        case 0:
            return records::DirectionText(IsSell);
        case 1:
            return records::IsDomestic(ProductCode) ? records::HedgeText(IsHedge) : "";
        case 4:
            if (!records::IsDomestic(ProductCode)) {
                return {};
            }
            return OffsetText(OffsetKind, style,
                              style == 0 && records::ExchangeNo(InstrumentId) == 1);
        default:
            return {};
    }
}

int Deal::BuyOrSell(const std::string& text) {
    return Order::BuyOrSell(text);
}

}  // namespace tradeKit
