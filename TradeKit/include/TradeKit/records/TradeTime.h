// The trading sessions of an instrument's day: their trading seconds, the position of a moment in
// the trading day, and their cutting into chart sections that start on clock boundaries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TradeKit/records/Export.h"
#include "qvEngine/records/SessionTimes.h"

// An hour and a minute of the day.
struct TRADEKIT_EXPORT CHMTime {
    unsigned int Hour = 0;
    unsigned int Minute = 0;
};

namespace tradeKit {

// Every method is a computation on the members; only ChangeAttribute asks the market node.
class TRADEKIT_EXPORT CTradeTime {
public:
    struct HourMinute {
        int Hour = 0;
        int Minute = 0;
    };

    // The members are the UI module's interface, in this order.
    HourMinute Start{9, 0};                         // start of the trading day
    HourMinute End{15, 0};                          // end of the trading day
    unsigned long TradeSeconds = 14400;             // the sessions' lengths, summed
    std::vector<qvEngine::STradeSession> Sessions;  // in the market node's order

    // 9:00 to 15:00, 14400 seconds, no sessions.
    CTradeTime();
    // The sessions of the instrument (ChangeAttribute).
    explicit CTradeTime(const std::string& code);
    CTradeTime(const CTradeTime&);
    CTradeTime& operator=(const CTradeTime&);
    ~CTradeTime();

    // Takes the sessions of the code's variety from the market node (the code in lower case).
    // Without any: 9:15-11:30 and 13:00-15:15 for the varieties "if" and "tf", else 9:00-11:30
    // and 13:30-15:00.
    void ChangeAttribute(const std::string& code);
    unsigned long GetTradeSeconds() const { return TradeSeconds; }
    void GetTradeTime(CHMTime& start, CHMTime& end) const;
    // Appends the chart sections of every session, in order, to out (which keeps what it held).
    // length in seconds: 0 chooses 3600 for a day of ten trading hours or more, else 1800; a
    // length under one minute counts as one minute. Sections start on the half hour or the hour.
    void GetSection(std::vector<qvEngine::KSection>& out, unsigned length) const;
    // The trading seconds elapsed at the time's UTC time of day (pass an exchange wall-clock
    // value): the lengths of the sessions before the first one holding its hour and minute, plus
    // the time since that session's start. -1 when no session holds it, or when the time cannot
    // be broken down.
    int Time2Seconds(int64_t time) const;
};

// The time's UTC calendar fields formatted with strftime's pattern; empty when the time cannot be
// broken down or the text would be longer than 127 characters.
TRADEKIT_EXPORT std::string TimeFormat(int64_t time, const std::string& format);

}  // namespace tradeKit
