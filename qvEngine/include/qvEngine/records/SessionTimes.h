// Times of a variety's trading day, as the market data module and the chart sections use them.
#pragma once

namespace qvEngine {

// One trading signal of a variety.
struct SSigTime {
    // 0 start of trading, 1 end of trading, 2 call auction, 3 close, 4 settlement,
    // 5 initialisation, 7 switch to intraday margin, 8 switch to overnight margin.
    int Kind = 0;
    // Seconds since midnight of the trading day's clock; negative for the evening before.
    int Time = 0;
};

// One chart section, start and end as hours and minutes.
struct KSection {
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;
    int endMinute = 0;
};

}  // namespace qvEngine
