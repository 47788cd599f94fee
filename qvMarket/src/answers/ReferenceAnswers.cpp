#include "ReferenceAnswers.h"

#include <climits>
#include <cstdlib>

#include "answers/UntrustedText.h"
#include "hostLib/Currency.h"
#include "qvEngine/json/JsonRead.h"

namespace market {

namespace JsonRead = qvEngine::JsonRead;

namespace {

// The zones that exist reach from 14 hours east of UTC to 12 hours west.
constexpr long kMaxEastSeconds = 14 * 3600;
constexpr long kMaxWestSeconds = 12 * 3600;

// A member that is set only when the server sent it as a string / an integer.
void IfString(const Json::Value& object, const char* key, std::string& field) {
    const Json::Value& value = JsonRead::Member(object, key);
    if (value.isString()) {
        field = JsonRead::String(value);
    }
}

template <typename T>
void IfInteger(const Json::Value& object, const char* key, T& field) {
    const Json::Value& value = JsonRead::Member(object, key);
    if (JsonRead::IsInteger(value)) {
        field = static_cast<T>(JsonRead::Int64(value, 0));
    }
}

int IntOf(const Json::Value& object, const char* key) {
    return JsonRead::Int(object, key, 0);
}

std::string StringOf(const Json::Value& object, const char* key) {
    return JsonRead::String(object, key, "");
}

// A decimal number from the start of text (no digits: 0), clamped to [0, limit].
long LeadingNumber(const std::string& text, long limit) {
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
        if (value > limit) {
            return limit;
        }
    }
    return value;
}

void AddAddress(const Json::Value& value,
                std::set<SServerAddr>& list,
                std::vector<std::string>& rejected) {
    const std::string text = JsonRead::String(value);
    if (text.empty()) {
        return;
    }
    SServerAddr addr;
    if (ParseServerAddress(text, &addr)) {
        list.insert(addr);
    } else {
        rejected.push_back(text);
    }
}

}  // namespace

SAnswerStatus ReadStatus(const Json::Value& answer, Json::ArrayIndex at) {
    const Json::Value& result = JsonRead::At(answer, at);
    SAnswerStatus status;
    status.Status = JsonRead::Int(JsonRead::At(result, 0), 0);
    status.Reason = JsonRead::String(JsonRead::At(result, 1));
    return status;
}

const Json::Value& AnswerData(const Json::Value& answer, Json::ArrayIndex at) {
    return JsonRead::At(JsonRead::At(answer, at), 1);
}

int ExchangeNumber(const std::string& exchangeId) {
    static const char* const kNames[] = {"SHFE", "DCE", "CFFEX", "CZCE", "VMARKET"};
    for (int i = 0; i < 5; ++i) {
        if (exchangeId == kNames[i]) {
            return i + 1;
        }
    }
    return EXCHANGE_OTHER;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

qvEngine::RefPtr<SInstrument> ReadInstrument(const Json::Value& object) {
    qvEngine::RefPtr<SInstrument> in = new SInstrument;
    in->code = StringOf(object, "code");
    in->id = IntOf(object, "id");
    IfString(object, "sc_name", in->sc_name);
    IfString(object, "out_code", in->out_code);
    IfString(object, "contract_month", in->contract_month);
    IfInteger(object, "price_tick", in->PriceTick);
    in->price_tick = JsonRead::Double(object, "price_tick", 0.0);
    IfInteger(object, "volume_multiple", in->Multiple);
    in->volume_multiple = IntOf(object, "volume_multiple");
    IfInteger(object, "dec_in_price", in->dec_in_price);
    IfString(object, "currency", in->currency);
    if (JsonRead::Member(object, "currency").isString()) {
        in->Currency = g_CurrencyServer2Local(in->currency);
    }
    IfString(object, "exchange_id", in->exchange_id);
    if (JsonRead::Member(object, "exchange_id").isString()) {
        in->ExchangeNo = ExchangeNumber(in->exchange_id);
    }
    IfString(object, "product_code", in->product_code);
    in->product_code = LowerAscii(in->product_code);
    in->status = StringOf(object, "status");
    in->is_trading = JsonRead::UInt(object, "is_trading", 0) != 0 ? 1 : 0;
    in->delivery_year = IntOf(object, "delivery_year");
    in->delivery_month = IntOf(object, "delivery_month");
    in->expire_date = StringOf(object, "expire_date");
    in->ctp_start_deliv_date = StringOf(object, "ctp_start_deliv_date");
    in->ctp_end_deliv_date = StringOf(object, "ctp_end_deliv_date");
    in->Texts[0] = std::string(1, static_cast<char>(in->delivery_month));
    in->Texts[1] = in->ctp_start_deliv_date;
    in->Texts[2] = in->ctp_end_deliv_date;
    in->Texts[4] = StringOf(object, "open_time");
    in->Texts[3] = in->Texts[4];
    in->Texts[5] = StringOf(object, "close_time");
    IfInteger(object, "trade_duration", in->trade_duration);
    in->ctp_max_market_order_volume = IntOf(object, "ctp_max_market_order_volume");
    in->ctp_min_market_order_volume = IntOf(object, "ctp_min_market_order_volume");
    in->ctp_max_limit_order_volume = IntOf(object, "ctp_max_limit_order_volume");
    in->ctp_min_limit_order_volume = IntOf(object, "ctp_min_limit_order_volume");
    in->ctp_create_date = StringOf(object, "ctp_create_date");
    in->ctp_open_date = StringOf(object, "ctp_open_date");
    in->ctp_inst_life_phase = IntOf(object, "ctp_inst_life_phase");
    in->ctp_position_type = IntOf(object, "ctp_position_type");
    in->ctp_position_date_type = IntOf(object, "ctp_position_date_type");
    in->ctp_long_margin_ratio = JsonRead::Double(object, "ctp_long_margin_ratio", 0.0);
    in->ctp_short_margin_ratio = JsonRead::Double(object, "ctp_short_margin_ratio", 0.0);
    return in;
}

qvEngine::RefPtr<SVariety> ReadVariety(const Json::Value& object) {
    qvEngine::RefPtr<SVariety> v = new SVariety;
    v->id = IntOf(object, "id");
    const Json::Value& code = JsonRead::Member(object, "code");
    v->code = code.isString() ? LowerAscii(JsonRead::String(code)) : StringOf(object, "name");
    IfString(object, "exchange_id", v->exchange_id);
    if (JsonRead::Member(object, "exchange_id").isString()) {
        v->ExchangeNo = ExchangeNumber(v->exchange_id);
    }
    IfInteger(object, "price_tick", v->price_tick);
    IfInteger(object, "volume_multiple", v->volume_multiple);
    IfInteger(object, "dec_in_price", v->dec_in_price);
    const Json::Value& currency = JsonRead::Member(object, "currency");
    if (currency.isString()) {
        v->Currency = g_CurrencyServer2Local(JsonRead::String(currency));
    }
    IfInteger(object, "product_class", v->product_class);
    return v;
}

bool ReadInstruments(const Json::Value& list,
                     InstrumentMap& out,
                     std::vector<std::string>* rejected) {
    if (!list.isArray()) {
        return false;
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        qvEngine::RefPtr<SInstrument> in = ReadInstrument(JsonRead::At(list, i));
        if (IsUsableCode(in->code)) {
            out.emplace(in->code, in);
        } else if (rejected != nullptr) {
            rejected->push_back(in->code);
        }
    }
    return true;
}

bool ReadVarieties(const Json::Value& list, VarietyMap& out) {
    if (!list.isArray()) {
        return false;
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        qvEngine::RefPtr<SVariety> v = ReadVariety(JsonRead::At(list, i));
        out[v->code] = v;
    }
    return true;
}

int ParseTimeZone(const std::string& text) {
    if (text == "GMT" || text.size() <= 4) {
        return 0;
    }
    int sign = 0;
    long limit = 0;
    if (text.compare(0, 4, "GMT+") == 0) {
        sign = -1;
        limit = kMaxEastSeconds;
    } else if (text.compare(0, 4, "GMT-") == 0) {
        sign = 1;
        limit = kMaxWestSeconds;
    } else {
        return 0;
    }
    const std::string rest = text.substr(4);
    // Each number is clamped while it is read, so that no text overflows; the offset is then
    // clamped to the zones that exist.
    long seconds = 0;
    if (rest.size() <= 2) {
        seconds = 3600 * LeadingNumber(rest, 24);
    } else {
        seconds = 3600 * LeadingNumber(rest.substr(0, rest.size() - 2), 24) +
                  60 * LeadingNumber(rest.substr(rest.size() - 2), 59);
    }
    if (seconds > limit) {
        seconds = limit;
    }
    return sign * static_cast<int>(seconds);
}

bool ReadZones(const Json::Value& list, std::vector<SZoneItem>& out) {
    if (!list.isArray()) {
        return false;
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& item = JsonRead::At(list, i);
        SZoneItem zone;
        zone.Id = StringOf(item, "id");
        zone.TimeZone = StringOf(item, "timezone");
        zone.Name = StringOf(item, "name");
        zone.CalendarId = IntOf(item, "calendar_id");
        out.push_back(zone);
    }
    return true;
}

bool ReadTradingDays(const Json::Value& list,
                     std::map<std::string, int64_t>& out,
                     std::vector<std::string>* rejected) {
    if (!list.isArray()) {
        return false;
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& item = JsonRead::At(list, i);
        const std::string code = StringOf(item, "instrument_id");
        if (IsUsableCode(code)) {
            out[code] = JsonRead::UInt(item, "trading_day", 0);
        } else if (rejected != nullptr) {
            rejected->push_back(code);
        }
    }
    return true;
}

bool ReadTradingSignals(const Json::Value& list,
                        std::map<std::string, std::vector<qvEngine::SSigTime>>& out) {
    if (!list.isArray()) {
        return false;
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& item = JsonRead::At(list, i);
        const Json::Value& times = JsonRead::At(item, 1);
        std::vector<qvEngine::SSigTime>& signals = out[JsonRead::String(JsonRead::At(item, 0))];
        signals.clear();
        for (Json::ArrayIndex k = 0; times.isArray() && k < times.size(); ++k) {
            const Json::Value& pair = JsonRead::At(times, k);
            signals.emplace_back(JsonRead::Int(JsonRead::At(pair, 1), 0),
                                 JsonRead::Int(JsonRead::At(pair, 0), 0));
        }
    }
    return true;
}

void ReadMarketServers(const Json::Value& answer,
                       std::set<SServerAddr>& market,
                       std::set<SServerAddr>& download,
                       std::vector<std::string>& rejected) {
    const Json::Value& result = JsonRead::At(answer, 2);
    if (!result.isArray() || result.size() < 2) {
        return;
    }
    const Json::Value& pair = JsonRead::At(result, result.size() - 1);
    AddAddress(JsonRead::At(pair, 1), download, rejected);
    const Json::Value& servers = JsonRead::At(pair, 0);
    if (servers.isArray()) {
        for (Json::ArrayIndex i = 0; i < servers.size(); ++i) {
            AddAddress(JsonRead::At(servers, i), market, rejected);
        }
    } else {
        AddAddress(servers, market, rejected);
    }
}

bool ReadTradeDatePush(const Json::Value& push,
                       std::set<std::string>& codes,
                       uint32_t& time,
                       std::vector<std::string>* rejected) {
    const Json::Value& notice = JsonRead::At(push, 1);
    const Json::Value& type = JsonRead::At(notice, 0);
    if (!type.isInt() || JsonRead::Int(type, 0) != 7036) {
        return false;
    }
    const Json::Value& data = JsonRead::At(notice, 1);
    const Json::Value& list = JsonRead::At(data, 0);
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        const Json::Value& code = JsonRead::At(list, i);
        if (!code.isString()) {
            continue;
        }
        std::string text = JsonRead::String(code);
        if (IsUsableCode(text)) {
            codes.insert(std::move(text));
        } else if (rejected != nullptr) {
            rejected->push_back(std::move(text));
        }
    }
    time = JsonRead::UInt(JsonRead::At(data, 1), 0);
    return true;
}

}  // namespace market
