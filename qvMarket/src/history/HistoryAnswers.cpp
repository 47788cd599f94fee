#include "history/HistoryAnswers.h"

#include "hostLib/Currency.h"
#include "qvEngine/json/JsonRead.h"
#include "qvTime/TimeWrap.h"

namespace market {

namespace {

namespace jr = qvEngine::JsonRead;

// Positions in a bar array.
// clang-format off
enum EBarField : Json::ArrayIndex {
    kCode = 0, kOpen = 1, kClose = 2, kHigh = 3, kLow = 4, kAverage = 5, kVolume = 6, kBarSize = 7,
};
// clang-format on

// The first member present of the two names.
const Json::Value& Either(const Json::Value& item, const char* first, const char* second) {
    return jr::Has(item, first) ? jr::Member(item, first) : jr::Member(item, second);
}

bool IsBar(const Json::Value& bar) {
    if (!bar.isArray() || bar.size() < kBarSize) {
        return false;
    }
    for (Json::ArrayIndex i = kOpen; i <= kVolume; ++i) {
        if (!jr::IsInteger(bar[i])) {
            return false;
        }
    }
    return true;
}

// The prices and volume of a bar array; the volume keeps its low 32 bits.
void FillBar(SKLineData& d, const Json::Value& bar) {
    d.Open = jr::Int64(bar[kOpen]);
    d.Close = jr::Int64(bar[kClose]);
    d.High = jr::Int64(bar[kHigh]);
    d.Low = jr::Int64(bar[kLow]);
    d.AvgPrice = jr::Int64(bar[kAverage]);
    d.Volume = static_cast<int32_t>(static_cast<uint32_t>(jr::Int64(bar[kVolume])));
}

// One paged item: minute items need their sequence and a "trading_day".
bool ReadPagedItem(const Json::Value& item, bool minute, SKLineData& d) {
    if (!item.isObject()) {
        return false;
    }
    const Json::Value& bar = jr::Member(item, "kline");
    if (!IsBar(bar)) {
        return false;
    }
    const Json::Value& seq = Either(item, "sequence", "seq");
    const std::string day =
        jr::String(minute ? jr::Member(item, "trading_day") : Either(item, "trading_day", "date"));
    d.TradingDay = TimeWrap::String2Date(day);
    if (d.TradingDay == 0 || (minute && !jr::IsInteger(seq))) {
        return false;
    }
    d.Code = jr::String(bar[kCode]);
    FillBar(d, bar);
    d.Time =
        minute ? TimeWrap::String2Gmt(day) + 60 * jr::Int64(seq) : TimeWrap::Date2Gmt(d.TradingDay);
    return true;
}

SPageRead ReadPage(const Json::Value& items, bool minute, BarList& out, size_t cap) {
    SPageRead read;
    if (!items.isArray()) {
        return read;
    }
    for (const Json::Value& item : items) {
        if (out.size() >= cap) {
            read.full = true;
            break;
        }
        qvEngine::RefPtr<SKLineData> d = new SKLineData;
        if (!ReadPagedItem(item, minute, *d)) {
            ++read.dropped;
        } else if (jr::Int64(jr::At(jr::Member(item, "kline"), kVolume)) >=
                   0) {  // a negative volume: no bar
            out.push_back(std::move(d));
            ++read.added;
        }
    }
    return read;
}

}  // namespace

SPageRead ReadDayPage(const Json::Value& items, BarList& out, size_t cap) {
    return ReadPage(items, false, out, cap);
}

SPageRead ReadMinutePage(const Json::Value& items, BarList& out, size_t cap) {
    return ReadPage(items, true, out, cap);
}

SPageRead ReadContinuousBars(const Json::Value& items,
                             const std::string& code,
                             bool minute,
                             BarList& out,
                             size_t cap) {
    SPageRead read;
    if (!items.isArray()) {
        return read;
    }
    for (const Json::Value& item : items) {
        if (out.size() >= cap) {
            read.full = true;
            break;
        }
        const Json::Value& bar = jr::Member(item, minute ? "kline" : "dkline");
        const std::string day = jr::String(Either(item, "trading_day", "date"));
        const unsigned tradingDay = TimeWrap::String2Date(day);
        if (!item.isObject() || !IsBar(bar) || tradingDay == 0 ||
            (minute && !jr::IsInteger(jr::Member(item, "sequence")))) {
            ++read.dropped;
            continue;
        }
        qvEngine::RefPtr<SKLineData> d = new SKLineData;
        FillBar(*d, bar);
        // Only the five prices are in server units; the volume is a count.
        for (int64_t* price : {&d->Open, &d->Close, &d->High, &d->Low, &d->AvgPrice}) {
            *price = ::g_PriceServer2Local(*price, code);
        }
        if (d->Open <= 0 || d->Close <= 0 || d->High <= 0 || d->Low <= 0 || d->AvgPrice <= 0) {
            continue;
        }
        d->Code = code;
        d->TradingDay = tradingDay;
        d->Time = minute ? TimeWrap::String2Gmt(day) + 60 * jr::Int64(jr::Member(item, "sequence"))
                         : TimeWrap::Date2Gmt(tradingDay);
        out.push_back(std::move(d));
        ++read.added;
    }
    return read;
}

}  // namespace market
