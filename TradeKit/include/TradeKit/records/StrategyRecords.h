// A strategy alert, and a system strategy rendered for display.
#pragma once

#include <cstdint>
#include <string>

#include "TradeKit/records/Export.h"

namespace tradeKit {

// Kept by the strategy module as "strategy_id", "uid", "delta", "bubble_text", "sound_file".
struct TRADEKIT_EXPORT StrategyAlertInfo {
    int StrategyId = 0;
    int Uid = 0;  // user id
    int64_t Delta = 0;
    std::string BubbleText;
    std::string SoundFile;

    StrategyAlertInfo();
    StrategyAlertInfo(const StrategyAlertInfo&);
    StrategyAlertInfo& operator=(const StrategyAlertInfo&);
    ~StrategyAlertInfo();
};

struct TRADEKIT_EXPORT SysStrategy {
    int StrategyId = 0;
    std::string TypeName;
    std::string SetText;
    std::string CurrentText;
    std::string ExtraText;
    int AlertCapable = 0;
    int Reached = 0;
    int ValueClass = 0;

    SysStrategy();
    SysStrategy(const SysStrategy&);
    SysStrategy& operator=(const SysStrategy&);
    ~SysStrategy();
};

}  // namespace tradeKit
