// The price an order is sent at: market, a number of levels to chase, the counterparty or same
// side price, or a limit price.
#pragma once

#include <cstdint>
#include <string>

#include "qvEngine/records/TradeEnums.h"

namespace qvEngine {

struct SExePrice {
    int Kind = PK_MARKET;  // EPriceKind
    // The limit price for PK_LIMIT, the number of price levels for the chase kinds.
    int64_t Value = 0;

    SExePrice() = default;
    SExePrice(int kind, int64_t value) : Kind(kind), Value(value) {}

    void SetValue(int kind, int64_t value) {
        Kind = kind;
        Value = value;
    }
    // Switches to a market price; the value stays.
    void Market() { Kind = PK_MARKET; }

    // "市价", "追价(2档)", "同向追价(2档)", "对手价", "同向买卖价" or "限价(1234.56)", the limit
    // price written with `decimals` places.
    std::string Description(int decimals) const;
};

}  // namespace qvEngine
