// The instrument, variety, time-zone, trading-day and session getters with their fallbacks.
#include "MarketNode.h"
#include "answers/ReferenceAnswers.h"
#include "quotes/TickStore.h"
#include "qvTime/GmtTime.h"

namespace {

bool IsDomesticNumber(int number) {
    return number >= EXCHANGE_SHFE && number <= EXCHANGE_VMARKET;
}

}  // namespace

SInstrument* qvMarketImpl::FindInstrument(const std::string& code) const {
    for (const InstrumentMap* map : {&subscribed_, &instruments_}) {
        auto it = map->find(code);
        if (it != map->end() && it->second) {
            return it->second.get();
        }
    }
    return nullptr;
}

SVariety* qvMarketImpl::FindVariety(const std::string& code) const {
    auto it = varieties_.find(code);
    return it != varieties_.end() ? it->second.get() : nullptr;
}

SVariety* qvMarketImpl::FallbackVariety(const std::string& code) {
    const std::string variety = GetVariety(code);
    return FindVariety(variety.empty() ? code : variety);
}

int qvMarketImpl::OwnExchangeNo(const SInstrument& instrument) {
    return instrument.exchange_id.empty() ? EXCHANGE_NONE : instrument.ExchangeNo;
}

void qvMarketImpl::GetSubscribedCodes(std::set<std::string>& out) {
    out.clear();
    for (const auto& entry : subscribed_) {
        out.insert(entry.first);
    }
}

void qvMarketImpl::GetInstrumentCodes(std::set<std::string>& out) {
    out.clear();
    for (const auto& entry : instruments_) {
        out.insert(entry.first);
    }
}

int qvMarketImpl::GetInstrumentId(const std::string& code) {
    const SInstrument* in = FindInstrument(code);
    return in != nullptr ? in->id : 0;
}

std::string qvMarketImpl::GetInstrumentCode(int id) {
    const market::CInstrumentIndex::SEntry* entry = ticks_->Index.Find(id);
    return entry != nullptr ? entry->Code : std::string();
}

int64_t qvMarketImpl::GetMinPriceUnit(const std::string& code) {
    if (const SInstrument* in = FindInstrument(code); in != nullptr && in->PriceTick != 0) {
        return in->PriceTick;
    }
    const SVariety* v = FallbackVariety(code);
    return v != nullptr ? v->price_tick : 0;
}

int qvMarketImpl::GetExchangeUnit(const std::string& code) {
    if (const SInstrument* in = FindInstrument(code); in != nullptr && in->Multiple != 0) {
        return in->Multiple;
    }
    if (const SVariety* v = FallbackVariety(code); v != nullptr && v->volume_multiple != 0) {
        return v->volume_multiple;
    }
    if (code.size() >= 2 && (code[0] == 'i' || code[0] == 'I') &&
        (code[1] == 'f' || code[1] == 'F')) {
        return 300;
    }
    return 0;
}

int qvMarketImpl::GetCurrency(const std::string& code) {
    if (const SInstrument* in = FindInstrument(code); in != nullptr && in->Currency != -1) {
        return in->Currency;
    }
    const SVariety* v = FallbackVariety(code);
    return v != nullptr ? v->Currency : -1;
}

int qvMarketImpl::IsDomesticExchange(const std::string& code) {
    // The exchange number as GetExchangeNo gives it, variety fallback included, so that the two
    // never disagree. GetVariety reads the instrument's own number, so nothing here recurses.
    return IsDomesticNumber(GetExchangeNo(code)) ? 1 : 0;
}

int qvMarketImpl::IsProductClass2(const std::string& code) {
    const SVariety* v = FallbackVariety(code);
    return v != nullptr && v->product_class == 2 ? 1 : 0;
}

int qvMarketImpl::GetExchangeNo(const std::string& code) {
    if (const SInstrument* in = FindInstrument(code); in != nullptr && !in->exchange_id.empty()) {
        return in->ExchangeNo;
    }
    if (const SVariety* v = FallbackVariety(code); v != nullptr && !v->exchange_id.empty()) {
        return v->ExchangeNo;
    }
    return EXCHANGE_NONE;
}

std::string qvMarketImpl::GetVariety(const std::string& code) {
    const SInstrument* in = FindInstrument(code);
    if (in == nullptr) {
        return std::string();
    }
    if (!in->product_code.empty()) {
        return in->product_code;
    }
    if (IsDomesticNumber(OwnExchangeNo(*in)) && code.size() > 4) {
        return code.substr(0, code.size() - 4);
    }
    return std::string();
}

SInstrument* qvMarketImpl::GetInstrument(const std::string& code) {
    return FindInstrument(code);
}

int qvMarketImpl::GetPriceDotCount(const std::string& code) {
    const std::string lower = market::LowerAscii(code);
    if (const SInstrument* in = FindInstrument(lower); in != nullptr && in->dec_in_price != -1) {
        return in->dec_in_price;
    }
    const SVariety* v = FallbackVariety(lower);
    return v != nullptr ? v->dec_in_price : -1;
}

int qvMarketImpl::GetTimeZoneOffset(const std::string& code) {
    const SVariety* v = FallbackVariety(code);
    if (v == nullptr) {
        return 0;
    }
    auto zone = zones_.find(v->exchange_id);
    return zone != zones_.end() ? zone->second.offset : 0;
}

unsigned qvMarketImpl::GetTradingDay(const std::string& code) {
    auto it = trading_days_.find(code);
    return it != trading_days_.end() ? it->second : 0;
}

int64_t qvMarketImpl::GetLastPrice(const std::string& code) {
    auto it = subscribed_.find(code);
    if (it == subscribed_.end() || !it->second) {
        return 0;
    }
    const SInstrument& in = *it->second;
    if (!in.LastTick) {
        return in.PreSettlementPrice;
    }
    const SMarketInfo& tick = *in.LastTick;
    if (tick.LastPrice > 0) {
        return tick.LastPrice;
    }
    const int64_t bid = tick.BidPrice[0];
    const int64_t ask = tick.AskPrice[0];
    int64_t value = 0;
    if (bid <= 0) {
        value = ask;
    } else if (ask > 0) {
        // The midpoint of two positive prices, without the overflow of bid + ask.
        value = bid / 2 + ask / 2 + (bid % 2 + ask % 2) / 2;
    } else {
        value = bid;
    }
    const int64_t unit = GetMinPriceUnit(code);
    if (unit != 0 && unit != -1) {
        value -= value % unit;
    }
    return value;
}

void qvMarketImpl::GetVarietyAndMonth(const std::string& instrument,
                                      std::string& product,
                                      int& month) {
    month = 0;
    const SInstrument* in = FindInstrument(instrument);
    if (in == nullptr) {
        return;
    }
    product = in->product_code;
    month = in->delivery_month;
    if (IsDomesticExchange(instrument) == 0 && in->contract_month.size() >= 2) {
        const std::string last = in->contract_month.substr(in->contract_month.size() - 2);
        month = 0;
        for (char c : last) {
            if (c < '0' || c > '9') {
                break;
            }
            month = month * 10 + (c - '0');
        }
    }
}

void qvMarketImpl::GetTradingSigs(const std::string& variety,
                                  std::vector<qvEngine::SSigTime>& out) {
    out.clear();
    auto it = signals_.find(variety);
    if (it != signals_.end()) {
        out = it->second;
    }
}

void qvMarketImpl::GetTradeSessions(const std::string& code,
                                    std::vector<qvEngine::STradeSession>& out) {
    out.clear();
    const std::string variety = GetVariety(code);
    if (variety.empty()) {
        return;
    }
    std::vector<qvEngine::SSigTime> signals;
    GetTradingSigs(variety, signals);
    bool pending = false;
    int start = 0;
    for (const qvEngine::SSigTime& signal : signals) {
        if (signal.Kind == qvEngine::SIG_TRADE_START) {
            pending = true;
            start = signal.Time;
            continue;
        }
        if (signal.Kind != qvEngine::SIG_TRADE_END && signal.Kind != qvEngine::SIG_CLOSE) {
            continue;
        }
        if (pending && start != signal.Time) {
            const GmtTime from(start);
            const GmtTime to(signal.Time);
            out.push_back({from.GetHour(), from.GetMinute(), to.GetHour(), to.GetMinute()});
        }
        pending = false;
        if (signal.Kind == qvEngine::SIG_CLOSE) {
            break;
        }
    }
}
