// The instruments the trading record tests trade, on a fake market node.
#pragma once

#include "FakeMarketNode.h"

// Domestic: rb2410 (exchange 1), m2409 (exchange 2), if2406 (1 decimal), x2409 (3 decimals).
// Foreign: cl2412 (2 decimals), zc2412 (no decimals of its own, no product code).
// Varieties: rb (exchange 1), m (exchange 2), gc (foreign, 1 decimal).
inline void AddTradingInstruments(FakeMarketNode& market) {
    market.AddInstrument(
        "rb2410", {.ExchangeId = "SHFE", .ProductCode = "rb", .Multiplier = 10, .Decimals = 0});
    market.AddInstrument(
        "m2409", {.ExchangeId = "DCE", .ProductCode = "m", .Multiplier = 10, .Decimals = 0});
    market.AddInstrument(
        "if2406", {.ExchangeId = "CFFEX", .ProductCode = "if", .Multiplier = 300, .Decimals = 1});
    market.AddInstrument(
        "x2409", {.ExchangeId = "SHFE", .ProductCode = "x", .Multiplier = 5, .Decimals = 3});
    market.AddInstrument(
        "cl2412", {.ExchangeId = "NYMEX", .ProductCode = "cl", .Multiplier = 1000, .Decimals = 2});
    market.AddInstrument("zc2412", {.ExchangeId = "ICE", .Multiplier = 15});
    market.AddVariety("rb", {.ExchangeId = "SHFE", .Multiplier = 10, .Decimals = 0});
    market.AddVariety("m", {.ExchangeId = "DCE", .Multiplier = 10, .Decimals = 0});
    market.AddVariety("gc", {.ExchangeId = "COMEX", .Multiplier = 100, .Decimals = 1});
}

class WithTradingMarket {
protected:
    WithTradingMarket() { AddTradingInstruments(market_.node()); }
    ScopedFakeMarket market_;
};
