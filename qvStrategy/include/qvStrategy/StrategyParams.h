// The parameter records of the strategy kinds: one StrategyParam subclass per kind, reference
// counted and shared between a strategy record and its copies. Every field starts initialised.
//
// Units: prices are int64 in the instrument's price unit (the market node's decimals), money is
// int64 hundredths, rates are fractions (0.05 is 5 %), times of day are seconds since midnight of
// the exchange day (UTC+8).
#pragma once

#include <cstdint>
#include <string>

#include "qvEngine/RefObj.h"
#include "qvEngine/records/SExePrice.h"
#include "qvEngine/records/SPos.h"
#include "qvEngine/records/WinlossStrategy.h"

namespace qvEngine {

// The strategy kinds; StrategyTypeName gives their display texts.
enum EStrategyType : int {
    ST_TIME = 1,
    ST_STOP_WIN = 3,
    ST_STOP_LOSS = 4,
    ST_DAILY_FIXED_EQUITY = 5,
    ST_EQUITY = 6,
    ST_TRACE_STOP_WIN = 7,
    ST_TRACE_STOP_LOSS = 8,
    ST_POSITION_STOP_LOSS = 9,
    ST_SYS_TRACE_STOP_WIN = 10,
    ST_SYS_TRACE_STOP_LOSS = 11,
    ST_ABS_EQUITY = 12,
    ST_UNDERGROUND_ORDER = 13,
    ST_TRACE_NET_PROFIT = 14,
    ST_ENTRY_LIMIT = 15,
    ST_MAINTAIN_MARGIN = 16,
};

// Base of the parameter records; holds nothing itself.
class StrategyParam : public RefObj {
public:
    StrategyParam() = default;
    StrategyParam(const StrategyParam&) = default;
    StrategyParam& operator=(const StrategyParam&) = default;
    ~StrategyParam() override;

    // out := a new record of this object's own kind with equal fields (legs shared), releasing
    // what out held.
    virtual void Duplicate(RefPtr<StrategyParam>& out) const;
    // The parameters for a person: sep, the kind's text, sep; the base gives the empty text.
    virtual std::string Description(std::string sep) const;
};

struct TimeStrategyParam : public StrategyParam {
    uint32_t Seconds = 0;  // time of day at which the strategy acts

    void Duplicate(RefPtr<StrategyParam>& out) const override;
    std::string Description(std::string sep) const override;
};

struct EquityLoseParam : public StrategyParam {
    double LoseRate = 0.0;  // daily fixed loss rate

    void Duplicate(RefPtr<StrategyParam>& out) const override;
    std::string Description(std::string sep) const override;
};

struct EquityTotalParam : public StrategyParam {
    double LoseRate = 0.0;  // loss rate of the total equity

    void Duplicate(RefPtr<StrategyParam>& out) const override;
    std::string Description(std::string sep) const override;
};

struct AbsEquityParam : public StrategyParam {
    int64_t MinFunds = 0;  // money: minimum remaining funds

    void Duplicate(RefPtr<StrategyParam>& out) const override;
    std::string Description(std::string sep) const override;
};

struct SysTraceParam : public StrategyParam {
    int64_t StartPoint = 0;     // hundredths of a point
    int64_t PullbackPoint = 0;  // hundredths of a point

    void Duplicate(RefPtr<StrategyParam>& out) const override;
    std::string Description(std::string sep) const override;
};

struct AdminLoseParam : public StrategyParam {
    int64_t LoseLimit = 0;  // money: loss limit of one position

    void Duplicate(RefPtr<StrategyParam>& out) const override;
    std::string Description(std::string sep) const override;
};

// A strategy that watches one position, optionally tied to one order. Duplicates and describes
// itself as the base does.
struct WithposParam : public StrategyParam {
    SPos Pos;
    std::string LocalId;  // local id of the order; empty when tied to the position only
};

// Fixed take-profit and stop-loss (kinds 3 and 4).
struct WinLoseParam : public WithposParam {
    enum EMode : uint32_t { kPrice = 0, kDifference = 1, kRate = 2 };

    uint32_t Mode = kPrice;
    int64_t Value = 0;     // the price (kPrice) or the distance from the cost (kDifference)
    double Percent = 0.0;  // the profit rate (kRate)
    SExePrice ExePrice;    // the price used to close

    void Duplicate(RefPtr<StrategyParam>& out) const override;
    std::string Description(std::string sep) const override;
};

// Trailing take-profit and stop-loss (kinds 7 and 8), with the peak that the peak query fills.
struct TraceParam : public WithposParam {
    int64_t StartPoint = 0;     // price units: profit that arms the trailing
    int64_t PullbackPoint = 0;  // price units: pullback from the peak that triggers
    SExePrice ExePrice;
    int PullbackEnabled = 0;  // 1 when the pullback rule is armed
    int64_t PeakPrice = 0;
    uint32_t PeakInfo = 0;  // the second number of the peak answer
    // 1 a peak query is needed, 2 the peak is known, 3 the last query failed, 4 a query runs.
    int MarketState = 1;

    int isMarketNeedqry() const { return MarketState == 1; }
    int isMarketQring() const { return MarketState == 4; }
    int isMarketFail() const { return MarketState == 3; }
    void SetMarket(int64_t price, uint32_t info);
    void FailMarket();
    void IngMarket() { MarketState = 4; }

    void Duplicate(RefPtr<StrategyParam>& out) const override;
    std::string Description(std::string sep) const override;
};

// A conditional order (kind 13).
struct PrefillParam : public StrategyParam {
    enum ETrigger : uint32_t {
        kByTime = 0,
        kByPrice = 1,
        // Read back from rules that name no trigger this client knows; never encoded.
        kNoTrigger = 2,
    };
    enum ECompare : int { kAbove = 3, kBelow = 4 };

    std::string LocalId;  // GUID text of the conditional order
    uint32_t TriggerKind = kByTime;
    uint32_t ExecutedAt = 0;  // server time in seconds at which the server executed the order
    // kByTime: seconds of the day; kByPrice: the watched price, 0 last, 1 bid one, 2 ask one.
    int TriggerArg = 0;
    int Compare = 0;  // ECompare
    int64_t TriggerPrice = 0;
    std::string InstrumentId;
    uint32_t OffsetFlag = 0;  // order operation code
    uint32_t IsSell = 0;
    uint32_t HedgeFlag = 0;
    uint32_t PosType = 0;
    uint32_t Volume = 0;
    SExePrice Price;
    RefPtr<WinlossStrategy> TakeProfitLeg;
    RefPtr<WinlossStrategy> StopLossLeg;

    void Duplicate(RefPtr<StrategyParam>& out) const override;
    std::string Description(std::string sep) const override;
};

// Net-profit trailing (kind 14).
struct TraceprofitParam : public StrategyParam {
    int64_t StartProfit = 0;     // money: net profit that starts the strategy
    int64_t PullbackProfit = 0;  // money: fall from the highest net profit that triggers
    uint32_t Seconds = 0;        // time of day of the kind's time rules

    void Duplicate(RefPtr<StrategyParam>& out) const override;
    std::string Description(std::string sep) const override;
};

// Entry limit (kind 15).
struct EntryLimtParam : public StrategyParam {
    uint32_t Count = 0;  // number of opening trades

    void Duplicate(RefPtr<StrategyParam>& out) const override;
    std::string Description(std::string sep) const override;
};

// Maintenance margin (kind 16, read only).
struct MntnMarginParam : public StrategyParam {
    std::string Threshold;

    void Duplicate(RefPtr<StrategyParam>& out) const override;
    std::string Description(std::string sep) const override;
};

}  // namespace qvEngine
