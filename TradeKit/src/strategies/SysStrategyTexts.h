// The display record of a system strategy: its kind's name, its own description and, by kind, the
// current value (time of day, price or money) with a second value (the time left, the distance to
// the trigger or the margin to the threshold).
#pragma once

#include <cstdint>

#include "TradeKit/records/StrategyRecords.h"

namespace qvEngine {
struct SStrategyInfo;
}  // namespace qvEngine

namespace tradeKit {

// The record of strategy `id` as `info` (null: not held) shows it, with the facts read through
// the order desk (user, server time, positions, capital, instruments, last prices).
SysStrategy RenderSysStrategy(int id, const qvEngine::SStrategyInfo* info);

// The time kind's texts at the exchange time of day `now` (seconds) for a strategy set to
// `target` seconds.
void TimeStrategyTexts(uint32_t now, uint32_t target, SysStrategy& out);

}  // namespace tradeKit
