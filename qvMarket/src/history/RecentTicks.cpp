#include "history/RecentTicks.h"

#include <string>

#include "answers/UntrustedText.h"
#include "hostLib/Currency.h"
#include "quotes/QuoteRecord.h"
#include "quotes/TickBase.h"
#include "qvEngine/json/JsonRead.h"
#include "qvTime/TimeWrap.h"

namespace market {

namespace {

namespace jr = qvEngine::JsonRead;

std::string DigitsText(const Json::Value& v) {
    return jr::IsInteger(v) ? std::to_string(jr::Int64(v)) : jr::String(v);
}

// The tick's time from the date digits (yyyymmdd) and "h:m:s.ms", read as the quote decoder reads
// its record; false when either is not a real date or time.
bool ReadTime(const Json::Value& date, const Json::Value& clock, int64_t& out) {
    const std::string digits = DigitsText(date);
    if (digits.size() != 8) {
        return false;
    }
    uint32_t day = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        day = day * 10 + static_cast<uint32_t>(c - '0');
    }
    const std::string text = jr::String(clock);
    return QuoteTime(day, ParseQuoteClock(text.data(), text.size()), out);
}

bool ReadTick(const Json::Value& a, SMarketInfo& t) {
    if (!a.isArray() || (a.size() != 18 && a.size() != 17)) {
        return false;
    }
    const Json::ArrayIndex n = a.size();
    t.Code = jr::String(a[3]);
    if (!IsUsableCode(t.Code) || !ReadTime(a[1], a[2], t.Time)) {
        return false;
    }
    auto price = [&](const Json::Value& v) { return ::g_PriceServer2Local(jr::Int64(v), t.Code); };
    t.TradingDay = TimeWrap::String2Date(jr::String(a[0]));
    t.LastPrice = price(a[4]);
    t.HighPrice = price(a[5]);
    t.LowPrice = price(a[6]);
    t.OpenInterest = jr::Int64(a[7]);
    t.Turnover = jr::Int64(a[8]);
    t.MarkerSet = jr::Int64(a[9], -1) != -1 ? 1 : 0;
    t.PreSettlementPrice = price(a[11]);
    t.PreClosePrice = n == 18 ? price(a[12]) : 0;
    t.OpenPrice = price(a[n - 5]);
    t.UpperLimitPrice = price(a[n - 4]);
    t.LowerLimitPrice = price(a[n - 3]);
    const Json::Value& levels = a[n - 2];
    t.LevelCount = 0;
    if (levels.isArray()) {
        for (const Json::Value& level : levels) {
            if (t.LevelCount == 5) {
                break;
            }
            const int i = t.LevelCount++;
            t.BidPrice[i] = price(jr::At(level, 0));
            t.BidVolume[i] = jr::Int(jr::At(level, 1));
            t.AskPrice[i] = price(jr::At(level, 2));
            t.AskVolume[i] = jr::Int(jr::At(level, 3));
        }
    }
    t.Type = kRecentTickType;
    return true;
}

}  // namespace

size_t ReadRecentTicks(const Json::Value& data, std::vector<qvEngine::RefPtr<SMarketInfo>>& out) {
    size_t unreadable = 0;
    if (!data.isArray()) {
        return unreadable;
    }
    const SMarketInfo* previous = nullptr;
    int64_t previousVolume = 0;
    for (const Json::Value& a : data) {
        qvEngine::RefPtr<SMarketInfo> t = new SMarketInfo;
        if (!ReadTick(a, *t)) {
            ++unreadable;
            continue;
        }
        const int64_t volume = jr::Int64(a[10]);
        if (volume < 0 || (previous != nullptr && volume < previousVolume)) {
            continue;
        }
        t->Volume = static_cast<uint32_t>(volume);
        if (previous != nullptr) {
            t->VolumeDelta = static_cast<uint32_t>(volume - previousVolume);
            t->TurnoverDelta = SaturatingSub(t->Turnover, previous->Turnover);
        }
        previousVolume = volume;
        previous = t.get();
        out.push_back(std::move(t));
    }
    return unreadable;
}

}  // namespace market
