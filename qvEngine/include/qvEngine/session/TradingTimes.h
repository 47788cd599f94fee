// The trading-session times of a variety: a list of signal times with their kinds.
#pragma once

#include <string>
#include <vector>

namespace qvEngine {

// Signal kinds.
enum : int {
    SIG_TRADE_START = 0,
    SIG_TRADE_END = 1,
    SIG_CALL_AUCTION = 2,
    SIG_CLOSE = 3,
    SIG_SETTLEMENT = 4,
    SIG_INITIALISE = 5,
    SIG_INTRADAY_MARGIN = 7,
    SIG_OVERNIGHT_MARGIN = 8,
};

struct SSigTime {
    SSigTime() = default;
    SSigTime(int kind, int time) : Kind(kind), Time(time) {}
    bool operator==(const SSigTime& o) const { return Kind == o.Kind && Time == o.Time; }

    int Kind = 0;
    int Time = 0;  // seconds since midnight; negative: the evening before
};

struct SVeriTime {
    void AddTradingTime(int kind, int time) { Times.emplace_back(kind, time); }
    void GetSigTime(std::vector<SSigTime>& out) const { out = Times; }
    void Clear() { Times.clear(); }
    // One display piece per entry, each followed by two blanks; a start followed by an end or a
    // close becomes one "start—end" range.
    std::string GetSigFormat() const;

    std::vector<SSigTime> Times;
};

}  // namespace qvEngine
