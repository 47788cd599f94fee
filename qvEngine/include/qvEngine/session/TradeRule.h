// The broker's behaviour-control rules: per-variety limits and the stops of the last passed order
// per instrument. The HTTP node owns one; the user configuration loads and stores it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace qvEngine {

// The rule of one variety. Limits and the difference count minimum price units of the instrument.
struct TradeRuleDetail {
    std::string Variety;
    int64_t ProfitUpperLimit = 0;
    int64_t ProfitLowerLimit = 0;
    int64_t LossUpperLimit = 0;
    int64_t LossLowerLimit = 0;
    int64_t Diff = 0;
    int64_t FixedProfitLimit = 0;
    int64_t FixedLossLimit = 0;
    int FixedVolume = 0;  // lots
    bool DiffEnabled = false;
    bool FixedLimitEnabled = false;
    bool EditEnabled = false;
    bool FixedVolumeEnabled = false;

    bool operator==(const TradeRuleDetail&) const = default;
};

// Take-profit and stop-loss of the last order on an instrument that passed the check.
struct TradeRuleStops {
    int64_t TakeProfit = 0;
    int64_t StopLoss = 0;

    bool operator==(const TradeRuleStops&) const = default;
};

struct TradeRule {
    bool Enabled = false;                            // false: every order passes
    std::map<std::string, TradeRuleDetail> Details;  // by variety code
    std::map<std::string, TradeRuleStops>
        Stops;  // by instrument id; written by the trading library

    bool operator==(const TradeRule&) const = default;
};

}  // namespace qvEngine
