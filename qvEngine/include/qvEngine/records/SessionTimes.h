// Times of a variety's trading day, as the market data module and the chart sections use them.
#pragma once

#include "qvEngine/session/TradingTimes.h"

namespace qvEngine {

// One chart section, start and end as hours and minutes.
struct KSection {
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;
    int endMinute = 0;
};

// One trading session of a variety: its start and end as hours and minutes of the exchange clock.
struct STradeSession {
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;
    int endMinute = 0;

    bool operator==(const STradeSession&) const = default;
};

}  // namespace qvEngine
