#include "qvEngine/records/STradedInfo.h"

#include "DirectionTexts.h"
#include "MarketFacts.h"

namespace qvEngine {

using direction_text::kBuy;
using direction_text::kSell;

STradedInfo::~STradedInfo() = default;

std::string STradedInfo::Description(int column) const {
    const bool domestic = market::IsDomestic(ProductCode);
    switch (column) {
        case 0:
            if (!domestic) {
                return Pos.Direction != TD_SELL ? kBuy : kSell;
            }
            if (Type == 1) {
                return Pos.Direction == TD_SELL ? kSell : kBuy;
            }
            if (Type == 2) {
                // A closing fill trades against the position's direction.
                return Pos.Direction != TD_SELL ? kSell : kBuy;
            }
            return {};
        case 1:
            if (!domestic) {
                return {};
            }
            return Pos.Aim == AIM_SPECULATION ? "投机" : "套保";
        case 4:
            if (!domestic) {
                return {};
            }
            if (Type == 1) {
                return "开仓";
            }
            if (market::ExchangeNo(Pos.InstrumentId) == 1) {
                return Pos.Yesterday != 0 ? "平昨" : "平今";
            }
            return "平仓";
        default:
            return {};
    }
}

}  // namespace qvEngine
