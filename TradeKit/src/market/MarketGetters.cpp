// The instrument facts and prices of the market node, as the UI module reads them.
#include <functional>

#include "TradeKit/MarketData.h"
#include "hostLib/Currency.h"
#include "nodes/Nodes.h"
#include "orders/EntryFrame.h"
#include "qvEngine/market/Instrument.h"
#include "qvEngine/nodes/IKLineData.h"
#include "qvEngine/nodes/qvMarket.h"

namespace tradeKit {

namespace {

constexpr int kBookLevels = 5;
// Ticks beyond the best quote that stand in for a missing limit price of a foreign instrument.
constexpr int64_t kLimitTicks = 10;

// Asks under the lower-case code; a miss is asked again under the code as given, since the
// market node keys instruments by the servers' spelling.
template <typename Result>
Result AskEitherCase(const std::string& id,
                     Result miss,
                     const std::function<Result(const std::string&)>& ask) {
    const std::string lower = Lower(id);
    const Result found = ask(lower);
    return found != miss || lower == id ? found : ask(id);
}

IKLineData* Series(qvMarket& market, const std::string& id) {
    SKLineKey key;
    key.Kind = 0;
    key.Code = id;
    return market.GetKLineData(key);
}

SInstrument* FindInstrument(qvMarket& market, const std::string& id) {
    return AskEitherCase<SInstrument*>(
        id, nullptr, [&](const std::string& code) { return market.GetInstrument(code); });
}

// Byte length of text[0, length) grown so that it does not end inside a UTF-8 character.
size_t WholeCharacters(const std::string& text, size_t length) {
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        ++length;
    }
    return length;
}

// The limit price, or for a foreign instrument without one the best quote moved by ten ticks.
int64_t LimitPrice(const std::string& id, bool up, const char* operation) {
    qvMarket* market = MarketNode(operation);
    IKLineData* series = market != nullptr ? Series(*market, id) : nullptr;
    if (series == nullptr) {
        return 0;
    }
    const int64_t limit = up ? series->GetUpLimitPrice() : series->GetDownLimitPrice();
    if (limit > 0 || market->IsDomesticExchange(id) != 0) {
        return limit;
    }
    const int64_t best = up ? series->GetAskPrice(0) : series->GetBidPrice(0);
    if (best <= 0) {
        return 0;
    }
    const int64_t step = kLimitTicks * market->GetMinPriceUnit(id);
    return up ? best + step : best - step;
}

// Level 1 to 5 of the latest tick's bids or asks; 0 for other levels (the market node is not
// asked).
int64_t DepthPrice(const std::string& id, int level, bool ask, const char* operation) {
    if (level < 1 || level > kBookLevels) {
        return 0;
    }
    qvMarket* market = MarketNode(operation);
    IKLineData* series = market != nullptr ? Series(*market, id) : nullptr;
    if (series == nullptr) {
        return 0;
    }
    return ask ? series->GetAskPrice(level - 1) : series->GetBidPrice(level - 1);
}

}  // namespace

int GetInstrument_MinPriceUnit(const std::string& id) {
    qvMarket* market = MarketNode("GetInstrument_MinPriceUnit");
    if (market == nullptr) {
        return 0;
    }
    return AskEitherCase<int>(id, 0, [&](const std::string& code) {
        return static_cast<int>(static_cast<uint32_t>(market->GetMinPriceUnit(code)));
    });
}

int GetInstrument_ExchangeUnit(const std::string& id) {
    qvMarket* market = MarketNode("GetInstrument_ExchangeUnit");
    if (market == nullptr) {
        return 0;
    }
    return AskEitherCase<int>(
        id, 0, [&](const std::string& code) { return market->GetExchangeUnit(code); });
}

int GetInstrument_Currency(const std::string& id) {
    qvMarket* market = MarketNode("GetInstrument_Currency");
    if (market == nullptr) {
        return -1;
    }
    return AskEitherCase<int>(id, -1,
                              [&](const std::string& code) { return market->GetCurrency(code); });
}

void GetInstrument_Variety(const std::set<std::string>& ids, std::set<std::string>& out) {
    qvMarket* market = MarketNode("GetInstrument_Variety");
    if (market == nullptr) {
        return;
    }
    for (const std::string& id : ids) {
        std::string variety = market->GetVariety(id);
        if (!variety.empty()) {
            out.insert(std::move(variety));
        }
    }
}

std::string GetCurrency_LocalName(int currency) {
    return g_getCurrencyName(currency);
}

int IsTradingInstrument(const std::string& id) {
    qvMarket* market = MarketNode("IsTradingInstrument");
    const SInstrument* instrument = market != nullptr ? FindInstrument(*market, id) : nullptr;
    return instrument != nullptr && instrument->is_trading != 0 ? 1 : 0;
}

int IsInstrument(const std::string& id) {
    qvMarket* market = MarketNode("IsInstrument");
    return market != nullptr && FindInstrument(*market, id) != nullptr ? 1 : 0;
}

int64_t GetLastPrice(const std::string& id) {
    qvMarket* market = MarketNode("GetLastPrice");
    return market != nullptr ? market->GetLastPrice(id) : 0;
}

int64_t GetLastVolume(const std::string& id) {
    qvMarket* market = MarketNode("GetLastVolume");
    IKLineData* series = market != nullptr ? Series(*market, id) : nullptr;
    return series != nullptr ? series->GetLastVolume() : 0;
}

int64_t GetBidPrice(const std::string& id, int level) {
    return DepthPrice(id, level, false, "GetBidPrice");
}

int64_t GetAskPrice(const std::string& id, int level) {
    return DepthPrice(id, level, true, "GetAskPrice");
}

int64_t GetMinPriceUnit(const std::string& id) {
    qvMarket* market = MarketNode("GetMinPriceUnit");
    return market != nullptr ? market->GetMinPriceUnit(id) : 0;
}

int64_t GetMinExchangeUnit(const std::string& id) {
    qvMarket* market = MarketNode("GetMinExchangeUnit");
    return market != nullptr ? static_cast<int64_t>(market->GetExchangeUnit(id)) : 0;
}

int64_t GetUpLimitPrice(const std::string& id) {
    return LimitPrice(id, true, "GetUpLimitPrice");
}

int64_t GetDownLimitPrice(const std::string& id) {
    return LimitPrice(id, false, "GetDownLimitPrice");
}

int64_t GetPreSettlementprice(const std::string& id) {
    qvMarket* market = MarketNode("GetPreSettlementprice");
    const SInstrument* instrument = market != nullptr ? market->GetInstrument(id) : nullptr;
    return instrument != nullptr ? instrument->PreSettlementPrice : 0;
}

int GetPriceDotCount(const std::string& id) {
    qvMarket* market = MarketNode("GetPriceDotCount");
    return market != nullptr ? market->GetPriceDotCount(id) : -1;
}

std::string GetVarietyScName(const std::string& id) {
    qvMarket* market = MarketNode("GetVarietyScName");
    const SInstrument* instrument = market != nullptr ? market->GetInstrument(id) : nullptr;
    if (instrument == nullptr) {
        return {};
    }
    const std::string& name = instrument->sc_name;
    if (name.empty()) {
        return instrument->product_code;
    }
    if (market->IsDomesticExchange(id) != 0) {
        // A short name made of the variety's name and the contract digits loses the digits.
        const auto digits = static_cast<long>(instrument->out_code.size()) -
                            static_cast<long>(instrument->product_code.size());
        if (digits < 0 || digits >= static_cast<long>(name.size())) {
            return instrument->product_code;
        }
        return name.substr(0, WholeCharacters(name, name.size() - static_cast<size_t>(digits)));
    }
    const std::string& month = instrument->contract_month;
    return month.size() >= 2 ? name + month.substr(month.size() - 2) : name;
}

}  // namespace tradeKit
