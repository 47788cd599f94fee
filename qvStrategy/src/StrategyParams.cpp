#include "qvStrategy/StrategyParams.h"

#include <initializer_list>

#include "StrategyFacts.h"
#include "TextFormat.h"
#include "qvStrategy/StrategyTexts.h"

namespace qvEngine {

using qvstrategy::TextFormat;

namespace {

// sep, each piece followed by sep.
std::string Pieces(const std::string& sep, std::initializer_list<std::string> pieces) {
    std::string text = sep;
    for (const std::string& piece : pieces) {
        text += piece;
        text += sep;
    }
    return text;
}

template <typename Record>
void DuplicateOf(const Record& record, RefPtr<StrategyParam>& out) {
    out = new Record(record);
}

std::string PositionPieceOf(const WithposParam& param) {
    return "仓位:" + param.Pos.GetDebugString();
}

std::string PricePieceOf(const SExePrice& price, int decimals) {
    return "执行价:" + price.Description(decimals);
}

}  // namespace

StrategyParam::~StrategyParam() = default;

void StrategyParam::Duplicate(RefPtr<StrategyParam>& out) const {
    out = new StrategyParam;
}

std::string StrategyParam::Description(std::string) const {
    return {};
}

void TimeStrategyParam::Duplicate(RefPtr<StrategyParam>& out) const {
    DuplicateOf(*this, out);
}

std::string TimeStrategyParam::Description(std::string sep) const {
    return Pieces(sep, {TextFormat("%u:%u", Seconds / 3600, Seconds % 3600 / 60)});
}

void EquityLoseParam::Duplicate(RefPtr<StrategyParam>& out) const {
    DuplicateOf(*this, out);
}

std::string EquityLoseParam::Description(std::string sep) const {
    return Pieces(sep, {TextFormat("亏损:%0.2f%%", LoseRate * 100)});
}

void EquityTotalParam::Duplicate(RefPtr<StrategyParam>& out) const {
    DuplicateOf(*this, out);
}

std::string EquityTotalParam::Description(std::string sep) const {
    return Pieces(sep, {TextFormat("亏损:%0.2f%%", LoseRate * 100)});
}

void AbsEquityParam::Duplicate(RefPtr<StrategyParam>& out) const {
    DuplicateOf(*this, out);
}

std::string AbsEquityParam::Description(std::string sep) const {
    return Pieces(sep, {"最低剩余资金:" + MoneyText(MinFunds)});
}

void SysTraceParam::Duplicate(RefPtr<StrategyParam>& out) const {
    DuplicateOf(*this, out);
}

std::string SysTraceParam::Description(std::string sep) const {
    return Pieces(sep, {"启动点:" + MoneyText(StartPoint) + " 回撤点:" + MoneyText(PullbackPoint)});
}

void AdminLoseParam::Duplicate(RefPtr<StrategyParam>& out) const {
    DuplicateOf(*this, out);
}

std::string AdminLoseParam::Description(std::string sep) const {
    return Pieces(sep, {"亏损:" + MoneyText(LoseLimit)});
}

void WinLoseParam::Duplicate(RefPtr<StrategyParam>& out) const {
    DuplicateOf(*this, out);
}

std::string WinLoseParam::Description(std::string sep) const {
    const int decimals = qvstrategy::PriceDecimals(Pos.InstrumentId);
    return Pieces(sep, {PositionPieceOf(*this), PricePieceOf(ExePrice, decimals),
                        WinLoseValueText(Mode, Value, Percent, decimals)});
}

void TraceParam::SetMarket(int64_t price, uint32_t info) {
    PeakPrice = price;
    PeakInfo = info;
    MarketState = 2;
}

void TraceParam::FailMarket() {
    MarketState = 3;
    PeakPrice = 0;
    PeakInfo = 0;
}

void TraceParam::Duplicate(RefPtr<StrategyParam>& out) const {
    DuplicateOf(*this, out);
}

std::string TraceParam::Description(std::string sep) const {
    const int decimals = qvstrategy::PriceDecimals(Pos.InstrumentId);
    return Pieces(sep, {PositionPieceOf(*this), PricePieceOf(ExePrice, decimals),
                        "启动点:" + PriceText(decimals, StartPoint) +
                            " 回撤点:" + PriceText(decimals, PullbackPoint)});
}

void PrefillParam::Duplicate(RefPtr<StrategyParam>& out) const {
    DuplicateOf(*this, out);
}

std::string PrefillParam::Description(std::string sep) const {
    std::string trigger;
    if (TriggerKind == kByTime) {
        trigger = TextFormat("当时间满足%02d:%02d:%02d时", TriggerArg / 3600,
                             TriggerArg % 3600 / 60, TriggerArg % 60);
    } else if (TriggerKind == kByPrice) {
        trigger = "当";
        static const char* const kWatched[] = {"最新价", "买一价", "卖一价"};
        if (TriggerArg >= 0 && TriggerArg <= 2) {
            trigger += kWatched[TriggerArg];
        }
        trigger += Compare == kAbove ? ">" : Compare == kBelow ? "<" : "";
        trigger += PriceText(qvstrategy::PriceDecimals(InstrumentId), TriggerPrice);
        trigger += "时";
    }
    return Pieces(sep, {trigger});
}

void TraceprofitParam::Duplicate(RefPtr<StrategyParam>& out) const {
    DuplicateOf(*this, out);
}

std::string TraceprofitParam::Description(std::string sep) const {
    return Pieces(sep, {"净盈利达" + MoneyText(StartProfit) + "时启动策略," + "当最高净盈利回落" +
                        MoneyText(PullbackProfit) + "时"});
}

void EntryLimtParam::Duplicate(RefPtr<StrategyParam>& out) const {
    DuplicateOf(*this, out);
}

std::string EntryLimtParam::Description(std::string sep) const {
    return Pieces(sep, {TextFormat("开仓成交笔数达:%u时", Count)});
}

void MntnMarginParam::Duplicate(RefPtr<StrategyParam>& out) const {
    DuplicateOf(*this, out);
}

std::string MntnMarginParam::Description(std::string sep) const {
    return Pieces(sep, {"维持保证金>=" + Threshold + "时"});
}

}  // namespace qvEngine
