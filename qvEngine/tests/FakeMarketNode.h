// A market node for tests: answers the market getters from tables of instruments and varieties,
// with the market node's fallback rules (instrument first, then its variety). Register it as node
// type 4 with ScopedFakeMarket, or with qvCore::AddNode yourself.
//
//   ScopedFakeMarket market;
//   market->AddInstrument("rb2410", {.ExchangeId = "SHFE", .Multiplier = 10, .Decimals = 0});
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"

class FakeMarketNode : public qvMarket {
public:
    // The facts of one instrument or variety. Unset fields answer as unknown.
    struct Facts {
        std::string ExchangeId{};   // "SHFE", "DCE", "CFFEX", "CZCE", "VMARKET" or another; "" none
        std::string ProductCode{};  // instruments only
        int Multiplier = 0;
        int Currency = -1;
        int Decimals = -1;
        int64_t LastPrice = 0;        // instruments only
        int DeliveryMonth = 0;        // instruments only
        std::string ContractMonth{};  // instruments only
    };

    void AddInstrument(const std::string& code, const Facts& facts) { instruments_[code] = facts; }
    void AddVariety(const std::string& code, const Facts& facts) { varieties_[code] = facts; }

    void Init() override {}
    void Release() override {}

    int GetExchangeUnit(const std::string& code) override {
        if (const Facts* i = Instrument(code); i && i->Multiplier != 0) {
            return i->Multiplier;
        }
        if (const Facts* v = VarietyOf(code); v && v->Multiplier != 0) {
            return v->Multiplier;
        }
        if (code.size() >= 2 && (code[0] == 'i' || code[0] == 'I') &&
            (code[1] == 'f' || code[1] == 'F')) {
            return 300;
        }
        return 0;
    }

    int GetCurrency(const std::string& code) override {
        if (const Facts* i = Instrument(code); i && i->Currency != -1) {
            return i->Currency;
        }
        if (const Facts* v = VarietyOf(code); v && v->Currency != -1) {
            return v->Currency;
        }
        return -1;
    }

    int IsDomesticExchange(const std::string& code) override {
        const Facts* facts = Instrument(code);
        if (!facts) {
            facts = Variety(code);  // keyed by the code itself, not through GetVariety
        }
        const int number = facts ? ExchangeNumber(facts->ExchangeId) : 0;
        return number >= 1 && number <= 5 ? 1 : 0;
    }

    int GetExchangeNo(const std::string& code) override {
        if (const Facts* i = Instrument(code); i && !i->ExchangeId.empty()) {
            return ExchangeNumber(i->ExchangeId);
        }
        if (const Facts* v = VarietyOf(code); v && !v->ExchangeId.empty()) {
            return ExchangeNumber(v->ExchangeId);
        }
        return 0;
    }

    std::string GetVariety(const std::string& code) override {
        const Facts* i = Instrument(code);
        if (!i) {
            return {};
        }
        if (!i->ProductCode.empty()) {
            return i->ProductCode;
        }
        if (IsDomesticExchange(code) == 1 && code.size() > 4) {
            return code.substr(0, code.size() - 4);
        }
        return {};
    }

    // The instrument's record as the market node keeps it, made from its current facts.
    SInstrument* GetInstrument(const std::string& code) override {
        auto it = instruments_.find(code);
        if (it == instruments_.end()) {
            return nullptr;
        }
        qvEngine::RefPtr<SInstrument>& record = records_[code];
        record = new SInstrument;
        record->code = code;
        record->exchange_id = it->second.ExchangeId;
        record->product_code = it->second.ProductCode;
        record->Multiple = it->second.Multiplier;
        record->volume_multiple = it->second.Multiplier;
        record->Currency = it->second.Currency;
        record->dec_in_price = it->second.Decimals;
        return record.get();
    }

    int GetPriceDotCount(const std::string& code) override {
        std::string lower = code;
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        if (const Facts* i = Instrument(lower); i && i->Decimals != -1) {
            return i->Decimals;
        }
        if (const Facts* v = VarietyOf(lower); v && v->Decimals != -1) {
            return v->Decimals;
        }
        return -1;
    }

    int64_t GetLastPrice(const std::string& code) override {
        const Facts* i = Instrument(code);
        return i ? i->LastPrice : 0;
    }

    void GetVarietyAndMonth(const std::string& instrument,
                            std::string& product,
                            int& month) override {
        month = 0;
        const Facts* i = Instrument(instrument);
        if (!i) {
            return;
        }
        product = i->ProductCode;
        month = i->DeliveryMonth;
        if (IsDomesticExchange(instrument) == 0 && i->ContractMonth.size() >= 2) {
            const std::string lastTwo = i->ContractMonth.substr(i->ContractMonth.size() - 2);
            month = static_cast<int>(std::strtol(lastTwo.c_str(), nullptr, 10));
        }
    }

    // The rest of the node answers as a node that holds nothing and sends nothing.
    int LoginMarketServer(qvEngine::IObserver*) override { return 2; }
    int QuerySubscribedInstruments(qvEngine::IObserver*) override { return 3; }
    int QueryInstruments(qvEngine::IObserver*) override { return 2; }
    int QueryVarieties(qvEngine::IObserver*) override { return 2; }
    int QueryExchangeTimezones(qvEngine::IObserver*) override { return 2; }
    void GetSubscribedCodes(std::set<std::string>& out) override { out.clear(); }
    InstrumentMap& GetSubscribedInstruments() override { return no_instruments_; }
    void GetInstrumentCodes(std::set<std::string>& out) override { out.clear(); }
    InstrumentMap& GetInstruments() override { return no_instruments_; }
    ExchangeZoneMap& GetExchangeTimezones() override { return no_zones_; }
    int GetInstrumentId(const std::string&) override { return 0; }
    std::string GetInstrumentCode(int) override { return {}; }
    int64_t GetMinPriceUnit(const std::string&) override { return 0; }
    int IsProductClass2(const std::string&) override { return 0; }
    int GetTimeZoneOffset(const std::string&) override { return 0; }
    unsigned GetTradingDay(const std::string&) override { return 0; }
    VarietyMap& GetVarieties() override { return no_varieties_; }
    void GetTradingSigs(const std::string&, std::vector<qvEngine::SSigTime>& out) override {
        out.clear();
    }
    void GetTradeSessions(const std::string&, std::vector<qvEngine::STradeSession>& out) override {
        out.clear();
    }
    void AddMarketInfos(const std::vector<qvEngine::RefPtr<SMarketInfo>>&) override {}
    void AddDealMarketData(const std::string&,
                           const std::vector<qvEngine::RefPtr<SDealInfo>>&) override {}
    void StoreDealMarketData(const std::string&) override {}
    void AddKdataObserver(qvEngine::IKdataObserver*) override {}
    void AddRealTimeMarketsObserver(qvEngine::IRealTimeMarketsObserver*) override {}
    void RemoveKdataObserver(qvEngine::IKdataObserver*) override {}
    void RemoveRealTimeMarketsObserver(qvEngine::IRealTimeMarketsObserver*) override {}
    void ApplyMarketInfos() override {}
    void NotifyRealTimeMarkets() override {}
    void Lock(int) override {}
    void Unlock() override {}
    void QueryRecentMarkets(const std::set<std::string>&, int) override {}
    void QueryRecentMarket(const std::string&, int) override {}
    void QueryDayKLine(SKLineKey, int, int, qvEngine::IObserver*) override {}
    int QueryAllDayKLine(SKLineKey) override { return 3; }
    void QueryMinKLine(SKLineKey, int, int, qvEngine::IObserver*) override {}
    int QueryMinKLineByRange(SKLineKey, const SMinKLineRange*) override { return 3; }
    void CreateKLineDatas() override {}
    IKLineData* GetKLineData(SKLineKey) override { return nullptr; }
    void DispatchKdata(std::vector<qvEngine::RefPtr<SKLineData>>*, SKLineResult) override {}
    int QueryDealMarketData(const std::string&,
                            std::set<unsigned long>,
                            std::set<std::string>& requested,
                            qvEngine::IDownMarketObserver*) override {
        requested.clear();
        return 1;
    }
    void AddStoredDealDates(const std::string&, const std::set<unsigned long>&) override {}
    DealDatesMap& GetQueryingDealDates() override { return no_dates_; }
    int QueryMarketNodes(qvEngine::IObserver*) override { return 2; }
    int AddMarketUser(IPnPNetUser*) override { return 0; }
    int RemoveMarketUser(IPnPNetUser*) override { return 1; }
    int AddMarketDownUser(IPnPNetUser*) override { return 0; }
    int RemoveMarketDownUser(IPnPNetUser*) override { return 1; }
    void ReConnectRealMarket(int) override {}
    void DisconnectRealMarket() override {}
    void SubscribeMarket(const std::set<std::string>&) override {}
    void UnSubscribeMarket(const std::set<std::string>&) override {}
    void UnSubscribeAllMarket() override {}
    void SubscribeMinMarket() override {}
    void UnSubscribeMinMarket() override {}
    int GetRealMarketSubscriptions(RealMarketCodes& out) override {
        out.clear();
        return 1;
    }
    void SplitBracketItems(const char*, int, std::list<const char*>& out) override { out.clear(); }
    // Quote packets: the instrument number at offset 24 names the code (SetInstrumentNumber, else
    // the number as text); the packet's cumulative volume (offset 56) and turnover (offset 44) go
    // into bases under that code, as the real node keeps them.
    void SetInstrumentNumber(uint32_t number, const std::string& code) { numbers_[number] = code; }
    struct Quote {
        std::string Code;
        int Length = 0;
        char ByteAfter = 1;  // the byte behind the packet during the call
    };
    void OnRealMarketData(const char* packet, int length, DecoderState& bases) override {
        Quote quote;
        quote.Length = length;
        quote.ByteAfter = packet[length];
        uint32_t number = 0;
        uint32_t volume = 0;
        int64_t turnover = 0;
        if (length >= 60) {
            std::memcpy(&number, packet + 24, 4);
            std::memcpy(&turnover, packet + 44, 8);
            std::memcpy(&volume, packet + 56, 4);
        }
        auto named = numbers_.find(number);
        quote.Code = named == numbers_.end() ? std::to_string(number) : named->second;
        STickBase& base = bases[quote.Code];
        base.Volume = volume;
        base.Turnover = turnover;
        quotes.push_back(quote);
        lastBases = &bases;
    }
    // Quotes received so far, and the map the last one came with.
    std::vector<Quote> quotes;
    const DecoderState* lastBases = nullptr;

private:
    static int ExchangeNumber(const std::string& exchangeId) {
        static const std::map<std::string, int> numbers = {
            {"SHFE", 1}, {"DCE", 2}, {"CFFEX", 3}, {"CZCE", 4}, {"VMARKET", 5}};
        if (exchangeId.empty()) {
            return 0;
        }
        auto it = numbers.find(exchangeId);
        return it == numbers.end() ? 6 : it->second;
    }

    const Facts* Instrument(const std::string& code) const {
        auto it = instruments_.find(code);
        return it == instruments_.end() ? nullptr : &it->second;
    }
    const Facts* Variety(const std::string& code) const {
        auto it = varieties_.find(code);
        return it == varieties_.end() ? nullptr : &it->second;
    }
    // The variety the getters fall back to: GetVariety's answer, or the code itself.
    const Facts* VarietyOf(const std::string& code) {
        const std::string variety = GetVariety(code);
        return Variety(variety.empty() ? code : variety);
    }

    std::map<std::string, Facts> instruments_;
    std::map<std::string, Facts> varieties_;
    std::map<std::string, qvEngine::RefPtr<SInstrument>> records_;
    InstrumentMap no_instruments_;
    VarietyMap no_varieties_;
    ExchangeZoneMap no_zones_;
    DealDatesMap no_dates_;
    std::map<uint32_t, std::string> numbers_;
};

// A registry with a FakeMarketNode as node type 4, for the life of the object. Uses the registry
// that exists, or makes one for the time being.
class ScopedFakeMarket {
public:
    ScopedFakeMarket() {
        if (!qvCore::Instance()) {
            own_core_ = std::make_unique<qvCore>();
        }
        qvCore::Instance()->AddNode(NODE_MARKET, &node_);
    }
    ~ScopedFakeMarket() {
        if (qvCore::Instance()) {
            qvCore::Instance()->RemoveNode(&node_);
        }
    }
    ScopedFakeMarket(const ScopedFakeMarket&) = delete;
    ScopedFakeMarket& operator=(const ScopedFakeMarket&) = delete;

    FakeMarketNode* operator->() { return &node_; }
    FakeMarketNode& node() { return node_; }

private:
    std::unique_ptr<qvCore> own_core_;  // destroyed after the node is removed
    FakeMarketNode node_;
};
