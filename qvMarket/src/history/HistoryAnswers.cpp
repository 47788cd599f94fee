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

// The characters of a text value; empty for any other value.
std::string_view Text(const Json::Value& value) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!value.isString() || !value.getString(&begin, &end)) {
        return {};
    }
    return {begin, static_cast<size_t>(end - begin)};
}

// The fields of one item of an answer of the kind.
SPagedItem PagedItem(const Json::Value& item, EBarAnswer kind) {
    SPagedItem f;
    const bool continuous =
        kind == EBarAnswer::kContinuousDay || kind == EBarAnswer::kContinuousMinute;
    const Json::Value& bar =
        jr::Member(item, kind == EBarAnswer::kContinuousDay ? "dkline" : "kline");
    f.is_bar = IsBar(bar);
    if (f.is_bar) {
        f.code = Text(bar[kCode]);
        f.open = jr::Int64(bar[kOpen]);
        f.close = jr::Int64(bar[kClose]);
        f.high = jr::Int64(bar[kHigh]);
        f.low = jr::Int64(bar[kLow]);
        f.average = jr::Int64(bar[kAverage]);
        f.volume = jr::Int64(bar[kVolume]);
    }
    f.day = Text(kind == EBarAnswer::kMinutePage ? jr::Member(item, "trading_day")
                                                 : Either(item, "trading_day", "date"));
    const Json::Value& seq =
        continuous ? jr::Member(item, "sequence") : Either(item, "sequence", "seq");
    f.has_sequence = jr::IsInteger(seq);
    f.sequence = jr::Int64(seq);
    return f;
}

SPageRead ReadItems(const Json::Value& items,
                    EBarAnswer kind,
                    const std::string& code,
                    BarList& out,
                    size_t cap) {
    CPageReader reader(kind, out, cap, code);
    if (!items.isArray()) {
        return reader.Read();
    }
    for (const Json::Value& item : items) {
        if (!reader.Room()) {
            break;
        }
        reader.Add(PagedItem(item, kind));
    }
    return reader.Read();
}

}  // namespace

bool MinuteTime(int64_t midnight, int64_t sequence, int64_t& time) {
    int64_t offset = 0;
    return !__builtin_mul_overflow(sequence, 60, &offset) &&
           !__builtin_add_overflow(midnight, offset, &time);
}

bool CPageReader::Room() {
    if (out_.size() >= cap_) {
        read_.full = true;
    }
    return !read_.full;
}

bool CPageReader::Day(std::string_view text, uint32_t& date, int64_t& midnight) {
    if (!day_known_ || text != day_text_) {
        day_text_.assign(text);
        day_ = TimeWrap::String2Date(day_text_);
        midnight_ = day_ != 0 ? TimeWrap::Date2Gmt(day_) : 0;
        day_known_ = true;
    }
    date = day_;
    midnight = midnight_;
    return day_ != 0;
}

void CPageReader::Add(const SPagedItem& item) {
    uint32_t date = 0;
    int64_t midnight = 0;
    int64_t time = 0;
    // Minute items need their sequence and a trading day; a time beyond range is unreadable.
    if (!item.is_bar || !Day(item.day, date, midnight) ||
        (minute_ && (!item.has_sequence || !MinuteTime(midnight, item.sequence, time)))) {
        ++read_.dropped;
        return;
    }
    qvEngine::RefPtr<SKLineData> d;
    if (continuous_) {
        // Only the five prices are in server units; the volume is a count.
        int64_t prices[] = {item.open, item.close, item.high, item.low, item.average};
        for (int64_t& price : prices) {
            price = ::g_PriceServer2Local(price, code_);
            if (price <= 0) {
                return;
            }
        }
        d = new SKLineData;
        d->Code = code_;
        d->Open = prices[0];
        d->Close = prices[1];
        d->High = prices[2];
        d->Low = prices[3];
        d->AvgPrice = prices[4];
    } else {
        if (item.volume < 0) {  // a negative volume: no bar
            return;
        }
        d = new SKLineData;
        d->Code.assign(item.code);
        d->Open = item.open;
        d->Close = item.close;
        d->High = item.high;
        d->Low = item.low;
        d->AvgPrice = item.average;
    }
    d->TradingDay = date;
    d->Time = minute_ ? time : midnight;
    d->Volume = static_cast<int32_t>(static_cast<uint32_t>(item.volume));
    out_.push_back(std::move(d));
    ++read_.added;
}

SPageRead ReadDayPage(const Json::Value& items, BarList& out, size_t cap) {
    return ReadItems(items, EBarAnswer::kDayPage, {}, out, cap);
}

SPageRead ReadMinutePage(const Json::Value& items, BarList& out, size_t cap) {
    return ReadItems(items, EBarAnswer::kMinutePage, {}, out, cap);
}

SPageRead ReadContinuousBars(const Json::Value& items,
                             const std::string& code,
                             bool minute,
                             BarList& out,
                             size_t cap) {
    return ReadItems(items, minute ? EBarAnswer::kContinuousMinute : EBarAnswer::kContinuousDay,
                     code, out, cap);
}

}  // namespace market
