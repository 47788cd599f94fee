// What the codec asks of other nodes, set by hand: a market node that knows two instruments (and
// one market instrument id) and a server clock set to a chosen exchange time of day.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "FakeMarketNode.h"
#include "qvEngine/qvCore.h"
#include "qvTime/CServerTime.h"

class StrategyMarket : public FakeMarketNode {
public:
    std::map<int, std::string> Codes;

    std::string GetInstrumentCode(int id) override {
        const auto found = Codes.find(id);
        return found != Codes.end() ? found->second : std::string();
    }
};

class StrategyWorld {
public:
    StrategyWorld() : clock_([] { return uint64_t{0}; }) {
        market_.AddInstrument("rb2410", {.ExchangeId = "SHFE", .Currency = 0, .Decimals = 0});
        market_.AddInstrument("i2409", {.ExchangeId = "DCE", .Currency = 0, .Decimals = 1});
        market_.Codes[1201] = "rb2410";
        core_.AddNode(NODE_MARKET, &market_);
        core_.AddNode(NODE_TIME, &clock_);
        SetExchangeTime(14, 0, 0);
    }
    ~StrategyWorld() {
        core_.RemoveNode(&clock_);
        core_.RemoveNode(&market_);
    }
    StrategyWorld(const StrategyWorld&) = delete;
    StrategyWorld& operator=(const StrategyWorld&) = delete;

    // The server clock at that time of day (UTC+8) of 2024-06-03.
    void SetExchangeTime(int hour, int minute, int second) {
        constexpr unsigned kDayStartUtc8 = 1717344000u;  // 2024-06-03 00:00 UTC+8
        clock_.SetServerTime(kDayStartUtc8 +
                             static_cast<unsigned>(hour * 3600 + minute * 60 + second));
    }

private:
    qvCore core_;
    StrategyMarket market_;
    CServerTime clock_;
};
