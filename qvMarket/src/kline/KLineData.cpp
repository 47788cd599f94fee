#include "kline/KLineData.h"

#include "qvEngine/nodes/qvMarket.h"

namespace market {

CKLineData::CKLineData(qvMarket* node, SKLineKey key) : node_(node), key_(std::move(key)) {
    // Flag 0: the node reaches the series through its own map, not among the broadcast observers.
    Flags = 0;
    Kind = key_.Kind;
    Code = key_.Code;
    product_class2_ = node_ != nullptr && node_->IsProductClass2(key_.Code) == 1;
}

CKLineData::~CKLineData() = default;

void CKLineData::OnTick(const SMarketInfo* t) {
    if (t == nullptr || t->Code != key_.Code ||
        (t->Type != MARKET_INFO_REALTIME && t->Type != MARKET_INFO_RECENT)) {
        return;
    }
    // A tick without a price (0) keeps the last price and moves no bar's prices: a class-2
    // product's untraded ticks would otherwise pull the minute's low and close to 0. Its traded
    // volume still counts (AddTradeWithoutPrice).
    const bool priced = t->LastPrice != 0;
    if (priced) {
        last_price_ = t->LastPrice;
    }
    last_volume_ = t->VolumeDelta;
    // Levels the tick does not carry are cleared: a shallower tick must not leave the deeper
    // prices of an older one behind.
    const int levels = t->LevelCount < kLevels ? t->LevelCount : kLevels;
    for (int i = 0; i < kLevels; ++i) {
        bid_[i] = i < levels ? t->BidPrice[i] : 0;
        ask_[i] = i < levels ? t->AskPrice[i] : 0;
    }
    up_limit_ = t->UpperLimitPrice;
    down_limit_ = t->LowerLimitPrice;
    pre_settlement_[t->TradingDay] = t->PreSettlementPrice;
    // A tick without a real time (0, see the quote decoder) counts as a tick but has no minute.
    if (t->Type == MARKET_INFO_RECENT || t->Time <= 0) {
        return;
    }
    if (!product_class2_ && (t->Volume == 0 || t->VolumeDelta == 0)) {
        return;
    }
    if (!priced) {
        AddTradeWithoutPrice(*t);
        return;
    }

    SKLineBar minute = MinuteOf(*t);
    minute.Open = minute.High = minute.Low = minute.Close = t->LastPrice;
    minutes_.Add(minute, true);

    SKLineBar day;
    day.Time = t->Time;
    day.TradingDay = t->TradingDay;
    day.Open = t->OpenPrice;
    day.High = t->HighPrice;
    day.Low = t->LowPrice;
    day.Close = t->LastPrice;
    day.Volume = t->Volume;
    day.Turnover = t->Turnover;
    const uint32_t index = days_.Upsert(day);
    // The previous trading day's bar learns its settlement from today's pre-settlement price.
    if (index != 0 && days_.Holds(index + 1)) {
        SKLineBar& previous = days_.Slot(index + 1);
        if (previous.AvgPrice == 0) {
            previous.AvgPrice = t->PreSettlementPrice;
        }
    }
}

SKLineBar CKLineData::MinuteOf(const SMarketInfo& t) {
    const int64_t at = t.BarTime > 0 ? t.BarTime : t.Time;
    SKLineBar minute;
    minute.Time = (at >= 0 ? at / 60 : (at - 59) / 60) * 60;
    minute.TradingDay = t.TradingDay;
    minute.Volume = t.VolumeDelta;
    minute.Turnover = t.TurnoverDelta;
    return minute;
}

void CKLineData::AddTradeWithoutPrice(const SMarketInfo& t) {
    if (t.VolumeDelta == 0) {
        return;  // nothing traded (a class-2 product's tick without new volume)
    }
    // The minute's bar takes the volume; a minute without one opens at the last price known.
    SKLineBar minute = MinuteOf(t);
    minute.Open = minute.High = minute.Low = minute.Close = last_price_;
    minutes_.AddVolume(minute);
    // The day's bar takes the day's volume and turnover so far; its prices stay.
    for (uint32_t i = days_.FirstIndex(); i != 0 && i <= days_.LastIndex(); ++i) {
        SKLineBar& day = days_.Slot(i);
        if (day.TradingDay == t.TradingDay) {
            day.Time = t.Time;
            day.Volume = t.Volume;
            day.Turnover = t.Turnover;
            break;
        }
    }
}

void CKLineData::Clear() {
    minutes_.Clear();
    days_.Clear();
}

uint32_t CKLineData::GetLastDay() {
    return days_.Empty() ? 0 : days_.Slot(days_.LastIndex()).TradingDay;
}

uint32_t CKLineData::GetFirstDay() {
    return days_.Empty() ? 0 : days_.Slot(days_.FirstIndex()).TradingDay;
}

uint32_t CKLineData::FindDayBelow(uint32_t day) {
    for (uint32_t i = days_.FirstIndex(); i != 0 && i <= days_.LastIndex(); ++i) {
        if (days_.Slot(i).TradingDay < day) {
            return days_.Slot(i).TradingDay;
        }
    }
    return 0;
}

uint32_t CKLineData::FindDayAbove(uint32_t day) {
    for (uint32_t i = days_.LastIndex(); i != 0 && i >= days_.FirstIndex(); --i) {
        if (days_.Slot(i).TradingDay > day) {
            return days_.Slot(i).TradingDay;
        }
    }
    return 0;
}

SKLineBar* CKLineData::GetDayBar(uint32_t index) {
    if (SKLineBar* bar = days_.At(index)) {
        return bar;
    }
    zero_bar_ = SKLineBar{};  // a caller may have written into it
    return &zero_bar_;
}

SKLineBar* CKLineData::GetMinBar(uint32_t index) {
    if (SKLineBar* bar = minutes_.Store().At(index)) {
        return bar;
    }
    zero_bar_ = SKLineBar{};
    return &zero_bar_;
}

int64_t CKLineData::GetLastPrice() {
    if (last_price_ > 0) {
        return last_price_;
    }
    if (const SKLineBar* bar = minutes_.Store().At(minutes_.Store().FirstIndex())) {
        return bar->Close;
    }
    if (const SKLineBar* bar = days_.At(days_.FirstIndex())) {
        return bar->Close;
    }
    return 0;
}

int64_t CKLineData::GetLastVolume() {
    if (last_volume_ > 0) {
        return last_volume_;
    }
    if (const SKLineBar* bar = minutes_.Store().At(minutes_.Store().FirstIndex())) {
        return bar->Volume;
    }
    return 0;
}

int64_t CKLineData::GetBidPrice(int level) {
    return level >= 0 && level < kLevels ? bid_[level] : 0;
}

int64_t CKLineData::GetAskPrice(int level) {
    return level >= 0 && level < kLevels ? ask_[level] : 0;
}

int64_t CKLineData::GetPreSettlementPrice(uint32_t day) {
    auto it = pre_settlement_.find(day);
    if (it != pre_settlement_.end()) {
        return it->second;
    }
    for (uint32_t i = days_.FirstIndex(); i != 0 && i <= days_.LastIndex(); ++i) {
        if (days_.Slot(i).TradingDay == day) {
            return days_.Holds(i + 1) ? days_.Slot(i + 1).AvgPrice : days_.Slot(i).Open;
        }
    }
    return 0;
}

}  // namespace market
