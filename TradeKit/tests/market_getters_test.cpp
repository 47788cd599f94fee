// The market getters and subscription calls of the library against a market node with real
// instrument records and quote series.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FakeMarketNode.h"
#include "TradeKit/MarketData.h"
#include "host/LibraryObjects.h"
#include "market/RTMarketStub.h"
#include "qvEngine/market/Instrument.h"
#include "qvEngine/nodes/IKLineData.h"
#include "qvEngine/qvCore.h"

namespace {

using namespace tradeKit;

// The latest tick of one instrument: depth and limits.
class Quotes : public IKLineData {
public:
    ~Quotes() override = default;
    int64_t bids[5] = {};
    int64_t asks[5] = {};
    int64_t up = 0;
    int64_t down = 0;
    int64_t volume = 0;
    std::vector<int> levels_asked;

    SKLineKey GetKey() override { return {}; }
    void Clear() override {}
    uint32_t GetLastDay() override { return 0; }
    uint32_t GetFirstDay() override { return 0; }
    uint32_t FindDayBelow(uint32_t) override { return 0; }
    uint32_t FindDayAbove(uint32_t) override { return 0; }
    int AddIndex(int a, int b) override { return a + b; }
    int SubIndex(int a, int b) override { return a - b; }
    uint32_t GetDayLast() override { return 0; }
    uint32_t GetDayFirst() override { return 0; }
    SKLineBar* GetDayBar(uint32_t) override { return nullptr; }
    uint32_t GetMinLast() override { return 0; }
    uint32_t GetMinLastOfDay(uint32_t) override { return 0; }
    uint32_t GetMinFirst() override { return 0; }
    uint32_t GetMinFirstOfDay(uint32_t) override { return 0; }
    SKLineBar* GetMinBar(uint32_t) override { return nullptr; }
    int64_t GetLastPrice() override { return 0; }
    int64_t GetLastVolume() override { return volume; }
    int64_t GetBidPrice(int level) override {
        levels_asked.push_back(level);
        return level >= 0 && level < 5 ? bids[level] : 0;
    }
    int64_t GetAskPrice(int level) override {
        levels_asked.push_back(level);
        return level >= 0 && level < 5 ? asks[level] : 0;
    }
    int64_t GetUpLimitPrice() override { return up; }
    int64_t GetDownLimitPrice() override { return down; }
    int64_t GetPreSettlementPrice(uint32_t) override { return 0; }
};

// Instrument records and quote series keyed exactly by the given spelling.
class RecordMarket : public FakeMarketNode {
public:
    SInstrument& Add(const std::string& code, const Facts& facts) {
        AddInstrument(code, facts);
        qvEngine::RefPtr<SInstrument>& record = records_[code];
        record = new SInstrument();
        record->code = code;
        record->product_code = facts.ProductCode;
        record->contract_month = facts.ContractMonth;
        return *record;
    }
    Quotes& Series(const std::string& code) { return series_[code]; }
    std::vector<std::string> asked;  // codes GetInstrument was asked for
    std::map<std::string, int64_t> ticks;

    SInstrument* GetInstrument(const std::string& code) override {
        asked.push_back(code);
        auto it = records_.find(code);
        return it == records_.end() ? nullptr : it->second.get();
    }
    IKLineData* GetKLineData(SKLineKey key) override {
        auto it = series_.find(key.Code);
        return key.Kind == 0 && it != series_.end() ? &it->second : nullptr;
    }
    int64_t GetMinPriceUnit(const std::string& code) override {
        auto it = ticks.find(code);
        return it == ticks.end() ? 0 : it->second;
    }

private:
    std::map<std::string, qvEngine::RefPtr<SInstrument>> records_;
    std::map<std::string, Quotes> series_;
};

struct MarketWorld {
    qvCore core;
    RecordMarket market;
    MarketWorld() { core.AddNode(NODE_MARKET, &market); }
    ~MarketWorld() { core.RemoveNode(&market); }
};

TEST(MarketGetters, CaseOfTheCodeLowerFirstThenAsGiven) {
    MarketWorld world;
    world.market.Add("cu1709", {.ExchangeId = "SHFE", .Multiplier = 5, .Currency = 1}).is_trading =
        1;
    world.market.Add("CLZ7", {.ExchangeId = "NYMEX", .Multiplier = 1000, .Currency = 2});
    world.market.ticks = {{"cu1709", 10}, {"CLZ7", (int64_t{7} << 32) | 3}};
    struct Case {
        const char* id;
        int is_instrument, is_trading, unit, multiplier, currency;
        std::vector<std::string> asked;  // by IsInstrument
    };
    const Case cases[] = {
        {"CU1709", 1, 1, 10, 5, 1, {"cu1709"}},       {"cu1709", 1, 1, 10, 5, 1, {"cu1709"}},
        {"CLZ7", 1, 0, 3, 1000, 2, {"clz7", "CLZ7"}},  // low 32 bits of the tick
        {"clz7", 0, 0, 0, 0, -1, {"clz7"}},           {"XX", 0, 0, 0, 0, -1, {"xx", "XX"}},
    };
    for (const Case& c : cases) {
        world.market.asked.clear();
        EXPECT_EQ(IsInstrument(c.id), c.is_instrument) << c.id;
        EXPECT_EQ(world.market.asked, c.asked) << c.id;
        EXPECT_EQ(IsTradingInstrument(c.id), c.is_trading) << c.id;
        EXPECT_EQ(GetInstrument_MinPriceUnit(c.id), c.unit) << c.id;
        EXPECT_EQ(GetInstrument_ExchangeUnit(c.id), c.multiplier) << c.id;
        EXPECT_EQ(GetInstrument_Currency(c.id), c.currency) << c.id;
    }
    // These pass the code unchanged.
    EXPECT_EQ(GetMinPriceUnit("CU1709"), 0);
    EXPECT_EQ(GetMinExchangeUnit("cu1709"), 5);
}

TEST(MarketGetters, DepthLevelsOneToFive) {
    MarketWorld world;
    Quotes& q = world.market.Series("rb2410");
    for (int i = 0; i < 5; ++i) {
        q.bids[i] = 100 - i;
        q.asks[i] = 200 + i;
    }
    q.volume = 42;
    EXPECT_EQ(GetBidPrice("rb2410", 1), 100);
    EXPECT_EQ(GetBidPrice("rb2410", 5), 96);
    EXPECT_EQ(GetAskPrice("rb2410", 1), 200);
    EXPECT_EQ(GetAskPrice("rb2410", 5), 204);
    EXPECT_EQ(q.levels_asked, (std::vector<int>{0, 4, 0, 4}));
    q.levels_asked.clear();
    for (int level : {0, 6, -1}) {
        EXPECT_EQ(GetBidPrice("rb2410", level), 0);
        EXPECT_EQ(GetAskPrice("rb2410", level), 0);
    }
    EXPECT_TRUE(q.levels_asked.empty()) << "the market node is not asked for other levels";
    EXPECT_EQ(GetLastVolume("rb2410"), 42);
    EXPECT_EQ(GetLastVolume("none"), 0);
    EXPECT_EQ(GetBidPrice("none", 1), 0);
}

TEST(MarketGetters, LimitPricesFallBackToTheQuoteForForeignInstruments) {
    MarketWorld world;
    world.market.Add("clz7", {.ExchangeId = "NYMEX"});
    world.market.Add("cu1709", {.ExchangeId = "SHFE"});
    world.market.ticks = {{"clz7", 5}, {"cu1709", 10}};
    struct Case {
        const char* id;
        int64_t up, down, ask, bid;
        int64_t expected_up, expected_down;
    };
    const Case cases[] = {
        {"clz7", 0, 0, 1000, 990, 1050, 940},  // ten ticks beyond the best quote
        {"clz7", 0, 0, 0, 0, 0, 0},            // no quote
        {"clz7", 1200, 800, 1000, 990, 1200, 800},
        {"cu1709", 0, 0, 1000, 990, 0, 0},  // domestic: its own limits, even 0
        {"cu1709", 5000, 4000, 1000, 990, 5000, 4000},
    };
    for (const Case& c : cases) {
        Quotes& q = world.market.Series(c.id);
        q.up = c.up;
        q.down = c.down;
        q.asks[0] = c.ask;
        q.bids[0] = c.bid;
        EXPECT_EQ(GetUpLimitPrice(c.id), c.expected_up) << c.id << " " << c.ask;
        EXPECT_EQ(GetDownLimitPrice(c.id), c.expected_down) << c.id << " " << c.bid;
    }
    EXPECT_EQ(GetUpLimitPrice("none"), 0);
}

TEST(MarketGetters, VarietyShortNameAndPreSettlement) {
    MarketWorld world;
    struct Case {
        const char* id;
        const char* exchange;
        const char* sc_name;
        const char* out_code;
        const char* product;
        const char* month;
        std::string expected;
    };
    const Case cases[] = {
        {"cu1709", "SHFE", "沪铜1709", "cu1709", "cu", "1709", "沪铜"},
        {"ta709", "CZCE", "PTA709", "TA709", "ta", "", "PTA"},
        {"ab1709", "SHFE", "沪铜", "ab1709", "ab", "",
         "沪"},                                            // four bytes off would cut a character
        {"x1", "SHFE", "铜", "x1", "x1234", "", "x1234"},  // negative difference: the product
        {"y1", "SHFE", "ab", "y1234", "y", "", "y"},       // nothing left: the product
        {"nop", "DCE", "", "nop1", "nop", "", "nop"},
        {"clz7", "NYMEX", "原油", "CLZ7", "cl", "201712", "原油12"},
        {"gcz7", "NYMEX", "黄金", "GCZ7", "gc", "7", "黄金"},
    };
    for (const Case& c : cases) {
        SInstrument& record =
            world.market.Add(c.id, {.ExchangeId = c.exchange, .ProductCode = c.product});
        record.sc_name = c.sc_name;
        record.out_code = c.out_code;
        record.contract_month = c.month;
        EXPECT_EQ(GetVarietyScName(c.id), c.expected) << c.id;
    }
    EXPECT_EQ(GetVarietyScName("none"), "");
    world.market.Add("rb2410", {.ExchangeId = "SHFE"}).PreSettlementPrice = 3456;
    EXPECT_EQ(GetPreSettlementprice("rb2410"), 3456);
    EXPECT_EQ(GetPreSettlementprice("RB2410"), 0);
    std::set<std::string> varieties = {"kept"};
    GetInstrument_Variety({"cu1709", "none", "clz7"}, varieties);
    EXPECT_EQ(varieties, (std::set<std::string>{"kept", "cu", "cl"}));
}

TEST(MarketSubscriptions, ExportedCallsReachTheLibrarysKeeper) {
    MarketWorld world;
    SubSpecMarket(std::set<std::string>{"a", "b"}, 1);
    SubSpecMarket("c", 2);
    EXPECT_EQ(SetSubMarketFlag(2, RTMarketStub::SUB_APPEND), 0ul);
    SubSpecMarket("d", 2);
    RTMarketStub* stub = RTMarketStubIfCreated();
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(stub->Requests(),
              (std::map<int, std::set<std::string>>{{1, {"a", "b"}}, {2, {"c", "d"}}}));
    unSubSpecMarket({"c"}, 2);
    unSubSpecMarket({}, 1);
    EXPECT_EQ(stub->Requests(), (std::map<int, std::set<std::string>>{{1, {}}, {2, {"d"}}}));
    EXPECT_EQ(stub->PendingSubscribe(), (std::set<std::string>{"d"}));
    EXPECT_EQ(SetSubMarketFlag(0xFFFFFFFFul, 0), 0ul);
    EXPECT_EQ(SetSubMarketFlag(2, 0), 0ul) << "all flags were cleared";
    DestroyLibraryObjects();
    EXPECT_EQ(RTMarketStubIfCreated(), nullptr);
}

}  // namespace
