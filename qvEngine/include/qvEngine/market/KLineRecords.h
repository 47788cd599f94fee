// Keys, server bars and query results of the market node's K-line (bar) series.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "qvEngine/RefObj.h"

// Kind 0: an instrument's own series; 1: the continuous-contract series of a variety, kept under
// the code of its front-month contract.
struct SKLineKey {
    int Kind = 0;
    std::string Code;

    bool operator<(const SKLineKey& o) const {
        return std::tie(Kind, Code) < std::tie(o.Kind, o.Code);
    }
    bool operator==(const SKLineKey& o) const { return Kind == o.Kind && Code == o.Code; }
};

// One bar of a series' store (and the zero bar handed out for an index outside the store).
// Prices are in the instrument's fixed-point units; for a day bar AvgPrice is that day's
// settlement price. Minute bars start at the beginning of their minute.
struct SKLineBar {
    int64_t Time = 0;  // seconds since 1970 UTC
    uint32_t TradingDay = 0;
    uint32_t Unused = 0;
    int64_t Open = 0;
    int64_t Close = 0;
    int64_t High = 0;
    int64_t Low = 0;
    int64_t AvgPrice = 0;
    int64_t Volume = 0;    // lots
    int64_t Turnover = 0;  // hundredths of the currency unit
};

// One bar as the server sends it. Its prices come in the order Open, Close, Low, High, unlike
// SKLineBar's: convert between the two by field name.
struct SKLineData : public qvEngine::RefObj {
    ~SKLineData() override;

    int Reserved = 0;
    std::string Code;
    int64_t Time = 0;
    uint32_t TradingDay = 0;
    int64_t Open = 0;
    int64_t Close = 0;
    int64_t Low = 0;
    int64_t High = 0;
    int64_t AvgPrice = 0;
    int32_t Volume = 0;
};

// What a finished history query reports beside its bars. Code: 504 minute bars, 505 day bars.
struct SKLineResult {
    SKLineKey Key;
    int From = 0;
    int To = 0;
    int Mode = 3;
    int Code = 0;
    int64_t Date = 0;
    int Failed = 0;
};

// The minute range of a by-range query; Mode 3 one day, 4 a range sent as one day.
struct SMinKLineRange {
    int From = 0;
    int To = 0;
    int Mode = 0;
};
