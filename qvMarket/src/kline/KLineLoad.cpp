// Loading the bars of finished history queries into a series.
#include <algorithm>
#include <map>

#include "kline/BarMath.h"
#include "kline/KLineData.h"
#include "qvEngine/nodes/qvMarket.h"

namespace market {

namespace {

constexpr int kMinuteBars = 504;
constexpr int kDayBars = 505;

bool Valid(const SKLineBar& b) {
    return b.Open > 0 && b.Close > 0 && b.High > 0 && b.Low > 0;
}

}  // namespace

SKLineBar CKLineData::ToBar(const SKLineData& in, int64_t multiplier, int decimals) const {
    // The server record lists its prices as Open, Close, Low, High: copy by name, never by place.
    SKLineBar b;
    b.Time = in.Time;
    b.TradingDay = in.TradingDay;
    b.Open = in.Open;
    b.Close = in.Close;
    b.High = in.High;
    b.Low = in.Low;
    b.AvgPrice = in.AvgPrice;
    b.Volume = in.Volume;
    b.Turnover = TurnoverCents(multiplier, in.Volume, in.AvgPrice, decimals);
    return b;
}

void CKLineData::Update(std::vector<qvEngine::RefPtr<SKLineData>>& bars, SKLineResult& result) {
    if (result.Code == kDayBars) {
        LoadDayBars(bars);
    } else if (result.Code == kMinuteBars) {
        LoadMinuteBars(bars);
    }
}

void CKLineData::LoadDayBars(const std::vector<qvEngine::RefPtr<SKLineData>>& bars) {
    const int64_t multiplier = node_ != nullptr ? node_->GetExchangeUnit(key_.Code) : 0;
    const int decimals = node_ != nullptr ? node_->GetPriceDotCount(key_.Code) : -1;
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        if (!*it) {
            continue;
        }
        const SKLineBar b = ToBar(**it, multiplier, decimals);
        if (Valid(b)) {
            days_.Upsert(b);
        }
    }
}

void CKLineData::LoadMinuteBars(const std::vector<qvEngine::RefPtr<SKLineData>>& bars) {
    const int64_t multiplier = node_ != nullptr ? node_->GetExchangeUnit(key_.Code) : 0;
    const int decimals = node_ != nullptr ? node_->GetPriceDotCount(key_.Code) : -1;
    const uint32_t today = node_ != nullptr ? node_->GetTradingDay(key_.Code) : 0;

    // By trading day, ascending; each group keeps the order of the list.
    std::map<uint32_t, std::vector<const SKLineData*>> groups;
    for (const auto& bar : bars) {
        if (bar) {
            groups[bar->TradingDay].push_back(bar.get());
        }
    }
    for (const auto& [day, group] : groups) {
        const bool ascending = group.back()->Time > group.front()->Time;
        const auto [oldest, newest] = std::minmax_element(
            group.begin(), group.end(),
            [](const SKLineData* a, const SKLineData* b) { return a->Time < b->Time; });
        // A group that extends the store at its new end goes in oldest-first, any other
        // newest-first, so that most bars land at an end of the store.
        const CBarStore& store = minutes_.Store();
        const bool oldest_first =
            store.Empty() || ((*newest)->Time > store.At(store.FirstIndex())->Time &&
                              (*oldest)->Time >= store.At(store.LastIndex())->Time);
        const bool forward = oldest_first == ascending;
        const size_t n = group.size();
        for (size_t k = 0; k < n; ++k) {
            minutes_.Add(ToBar(*group[forward ? k : n - 1 - k], multiplier, decimals), false);
        }
        if (day != today || today == 0) {
            continue;
        }
        // Today's day bar, summed from the page: open of its oldest minute, close and time of its
        // newest, whatever order the page came in.
        SKLineBar summary = ToBar(**oldest, multiplier, decimals);
        summary.TradingDay = today;
        summary.AvgPrice = 0;
        summary.Close = (*newest)->Close;
        summary.Time = (*newest)->Time;
        summary.Volume = 0;
        summary.Turnover = 0;
        for (const SKLineData* in : group) {
            const SKLineBar b = ToBar(*in, multiplier, decimals);
            summary.High = std::max(summary.High, b.High);
            summary.Low = std::min(summary.Low, b.Low);
            summary.Volume = SaturatingAdd(summary.Volume, b.Volume);
            summary.Turnover = SaturatingAdd(summary.Turnover, b.Turnover);
        }
        if (GetFirstDay() < today) {
            days_.Upsert(summary);
        }
    }
}

}  // namespace market
