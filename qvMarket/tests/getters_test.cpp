// The getters and their fallbacks, on a node whose stores are filled as the answers fill them.
#include <gtest/gtest.h>

#include <climits>

#include "MarketNode.h"
#include "MarketResults.h"
#include "answers/ReferenceAnswers.h"
#include "qvEngine/json/JsonText.h"

namespace market {
namespace {

class GettersTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstrumentMap all;
        ReadInstruments(Parse(R"([
            {"code":"rb2410","id":7,"price_tick":1,"volume_multiple":10,"dec_in_price":0,
             "exchange_id":"SHFE","product_code":"RB","currency":"CNY","delivery_month":10},
            {"code":"ag2406","id":8,"price_tick":0.5,"exchange_id":"SHFE"},
            {"code":"cl2405","id":9,"exchange_id":"NYMEX","product_code":"cl","contract_month":"202405",
             "delivery_month":4},
            {"code":"noexch","id":10},{"code":"ag2412","id":12,"product_code":"ag"}])"),
                        all);
        node_.ReplaceInstruments(false, std::move(all));
        InstrumentMap subscribed;
        ReadInstruments(Parse(R"([{"code":"rb2410","id":70,"price_tick":2},
                                  {"code":"m2409","id":11,"price_tick":5,"exchange_id":"DCE"}])"),
                        subscribed);
        node_.ReplaceInstruments(true, std::move(subscribed));
        qvEngine::RefPtr<QryVarietyParam> varieties = new QryVarietyParam;
        varieties->Code = CMD_VARIETIES;
        ReadVarieties(Parse(R"([
            {"code":"rb","exchange_id":"SHFE","price_tick":1,"volume_multiple":10,"dec_in_price":0,
             "currency":"CNY"},
            {"code":"ag","exchange_id":"SHFE","price_tick":1,"volume_multiple":15,"dec_in_price":0,
             "product_class":2},
            {"code":"cl","exchange_id":"NYMEX","price_tick":1,"volume_multiple":1000,"dec_in_price":2},
            {"code":"sc","exchange_id":"INE","volume_multiple":1000}])"),
                      varieties->Varieties);
        node_.Update(varieties.get());
    }

    static Json::Value Parse(const std::string& text) {
        Json::Value value;
        EXPECT_TRUE(qvEngine::JsonText::Parse(text, &value));
        return value;
    }

    qvMarketImpl node_;
};

TEST_F(GettersTest, InstrumentFirstThenVariety) {
    EXPECT_EQ(node_.GetInstrument("rb2410")->id, 70);  // subscribed first
    EXPECT_EQ(node_.GetInstrumentId("ag2406"), 8);
    EXPECT_EQ(node_.GetInstrumentCode(9), "cl2405");
    EXPECT_EQ(node_.GetInstrumentCode(99), "");
    EXPECT_EQ(node_.GetInstrument("zz"), nullptr);

    // GetMinPriceUnit: the integer tick, else the variety's; ag's tick 0.5 is no integer.
    EXPECT_EQ(node_.GetMinPriceUnit("rb2410"), 2);
    EXPECT_EQ(node_.GetMinPriceUnit("ag2406"), 1);
    EXPECT_EQ(node_.GetMinPriceUnit("cl"), 1);
    EXPECT_EQ(node_.GetMinPriceUnit("zz"), 0);

    const std::pair<const char*, int> units[] = {
        {"ag2406", 15},  {"cl2405", 1000}, {"sc", 1000}, {"IF1709", 300},
        {"iF2401", 300}, {"TF1709", 0},    {"i", 0},     {"", 0},
    };
    for (const auto& [code, unit] : units) {
        EXPECT_EQ(node_.GetExchangeUnit(code), unit) << code;
    }
    EXPECT_EQ(node_.GetCurrency("cl2405"), -1);
    EXPECT_EQ(node_.GetCurrency("zz"), -1);
    EXPECT_EQ(node_.IsProductClass2("ag2406"), 1);
    EXPECT_EQ(node_.IsProductClass2("rb2410"), 0);
}

TEST_F(GettersTest, ExchangeAndVarietyLookUps) {
    struct Case {
        const char* code;
        int exchange;
        int domestic;
        const char* variety;
    };
    const Case cases[] = {
        {"ag2406", 1, 1, "ag"},  // domestic without product code: the code less 4 characters
        {"cl2405", 6, 0, "cl"}, {"m2409", 2, 1, ""},  // 5 characters: "m" is what is left
        {"noexch", 0, 0, ""},    // neither an exchange nor a variety: no look-up loops
        {"ag2412", 1, 1, "ag"},  // no exchange of its own: its variety's, for both questions
        {"rb", 1, 1, ""},        // a variety code
        {"sc", 6, 0, ""},       {"zz", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(node_.GetExchangeNo(c.code), c.exchange);
        EXPECT_EQ(node_.IsDomesticExchange(c.code), c.domestic);
        if (std::string(c.code) != "m2409") {
            EXPECT_EQ(node_.GetVariety(c.code), c.variety);
        }
    }
    EXPECT_EQ(node_.GetVariety("m2409"), "m");
}

TEST_F(GettersTest, PriceDecimalsOfTheLowerCasedCode) {
    EXPECT_EQ(node_.GetPriceDotCount("AG2406"), 0);  // the variety of the instrument
    // The subscribed record shadows the full one and names no variety.
    EXPECT_EQ(node_.GetPriceDotCount("RB2410"), -1);
    EXPECT_EQ(node_.GetPriceDotCount("CL2405"), 2);  // from the variety
    EXPECT_EQ(node_.GetPriceDotCount("AG"), 0);
    EXPECT_EQ(node_.GetPriceDotCount("ZZ"), -1);
}

TEST_F(GettersTest, VarietyAndMonth) {
    std::string product = "kept";
    int month = 5;
    node_.GetVarietyAndMonth("zz", product, month);
    EXPECT_EQ(product, "kept");
    EXPECT_EQ(month, 0);
    node_.GetVarietyAndMonth("cl2405", product, month);
    EXPECT_EQ(product, "cl");
    EXPECT_EQ(month, 5);  // foreign: the last two characters of the contract month
}

TEST_F(GettersTest, LastPriceFromTheTickOfASubscribedInstrument) {
    struct Case {
        int64_t last;
        int64_t bid;
        int64_t ask;
        int64_t tick;
        int64_t expected;
    };
    const Case cases[] = {
        {3005, 3001, 3004, 5, 3005},  // a positive last price as it is
        {0, 3001, 3004, 1, 3002},
        {0, 3001, 3004, 2, 3002},
        {0, 3001, 3004, 5, 3000},
        {0, 3001, -1, 1, 3001},
        {0, -1, 3004, 1, 3004},
        {0, 0, 3004, 5, 3000},
        {0, INT64_MAX, INT64_MAX - 2, 1, INT64_MAX - 1},  // no overflow in the midpoint
        {0, -1, INT64_MIN, -1, INT64_MIN},                // no remainder by -1
    };
    SInstrument* in = node_.GetInstrument("m2409");
    ASSERT_NE(in, nullptr);
    in->PreSettlementPrice = 2990;
    EXPECT_EQ(node_.GetLastPrice("m2409"), 2990);  // no tick yet
    EXPECT_EQ(node_.GetLastPrice("ag2406"), 0);    // not subscribed
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        in->PriceTick = c.tick;
        in->LastTick = new SMarketInfo;
        in->LastTick->LastPrice = c.last;
        in->LastTick->BidPrice[0] = c.bid;
        in->LastTick->AskPrice[0] = c.ask;
        EXPECT_EQ(node_.GetLastPrice("m2409"), c.expected);
    }
}

TEST_F(GettersTest, TradeSessionsFromTheSignals) {
    qvEngine::RefPtr<TradingSigParam> signals = new TradingSigParam;
    signals->Code = CMD_TRADING_SIGNALS;
    // 21:00 (evening before) - 23:00, a repeated start, 09:00 - 10:15, an empty session, a stray
    // end, close 15:00, and a session after the close that is never reached.
    signals->Signals["ag"] = {{0, -10800}, {1, -3600}, {0, 30000}, {0, 32400}, {1, 36900},
                              {0, 37800},  {1, 37800}, {1, 40000}, {4, 50000}, {0, 41400},
                              {3, 54000},  {0, 55000}, {1, 56000}};
    node_.Update(signals.get());
    std::vector<qvEngine::STradeSession> sessions;
    node_.GetTradeSessions("ag2406", sessions);
    const std::vector<qvEngine::STradeSession> expected = {
        {21, 0, 23, 0}, {9, 0, 10, 15}, {11, 30, 15, 0}};
    EXPECT_EQ(sessions, expected);
    node_.GetTradeSessions("ag", sessions);  // a variety code names no instrument
    EXPECT_TRUE(sessions.empty());
}

}  // namespace
}  // namespace market
