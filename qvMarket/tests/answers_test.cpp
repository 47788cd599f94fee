// The readers of the reference answers.
#include <gtest/gtest.h>

#include "answers/ReferenceAnswers.h"
#include "answers/UntrustedText.h"
#include "qvEngine/json/JsonText.h"

namespace market {
namespace {

Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(qvEngine::JsonText::Parse(text, &value)) << text;
    return value;
}

TEST(ReferenceAnswers, TimeZoneTexts) {
    const std::pair<const char*, int> cases[] = {
        {"GMT", 0},
        {"GMT+8", -28800},
        {"GMT-5", 18000},
        {"GMT+0800", -28800},
        {"GMT+530", -19800},
        {"GMT-0530", 19800},
        {"UTC+8", 0},
        {"GMT+", 0},
        {"GMT+x", 0},
        {"GMT+99999999999999999999", -50400},
        {"GMT-9999", 43200},
        {"GMT+14", -50400},
        {"GMT+1345", -49500},
        {"GMT-12", 43200},
        {"GMT-1230", 43200},
        {"GMT-0099", 3540},
        {"GMT-99999999999999999999999999999999", 43200},
    };
    for (const auto& [text, offset] : cases) {
        EXPECT_EQ(ParseTimeZone(text), offset) << text;
    }
}

TEST(ReferenceAnswers, ExchangeNumbersMatchExactly) {
    const std::pair<const char*, int> cases[] = {
        {"SHFE", 1}, {"DCE", 2}, {"CFFEX", 3}, {"CZCE", 4}, {"VMARKET", 5}, {"shfe", 6}, {"", 6},
    };
    for (const auto& [id, number] : cases) {
        EXPECT_EQ(ExchangeNumber(id), number) << id;
    }
}

TEST(ReferenceAnswers, InstrumentFieldsFollowTheirJsonTypes) {
    auto in = ReadInstrument(
        Parse(R"({"code":"rb2410","id":7,"price_tick":0.2,"volume_multiple":"10","dec_in_price":1,)"
              R"("exchange_id":"SHFE","product_code":"RB","currency":7,"is_trading":true,)"
              R"("delivery_month":10,"open_time":"09:00","close_time":"15:00"})"));
    EXPECT_EQ(in->code, "rb2410");
    EXPECT_EQ(in->id, 7);
    EXPECT_EQ(in->PriceTick, 0);  // not an integer: the getters fall back to the variety
    EXPECT_DOUBLE_EQ(in->price_tick, 0.2);
    EXPECT_EQ(in->Multiple, 0);  // a text is no integer
    EXPECT_EQ(in->dec_in_price, 1);
    EXPECT_EQ(in->ExchangeNo, 1);
    EXPECT_EQ(in->product_code, "rb");
    EXPECT_EQ(in->currency, "");
    EXPECT_EQ(in->Currency, -1);
    EXPECT_EQ(in->is_trading, 1);
    EXPECT_EQ(in->Texts[0], std::string(1, '\n'));
    EXPECT_EQ(in->Texts[3], "09:00");
    EXPECT_EQ(in->Texts[5], "15:00");
}

TEST(ReferenceAnswers, VarietyWithoutTextCodeIsKeyedByName) {
    VarietyMap map;
    ASSERT_TRUE(ReadVarieties(
        Parse(R"([{"code":5,"name":"cl"},{"code":"AG"},{"code":"ag","id":9}])"), map));
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.count("cl"), 1u);
    EXPECT_EQ(map["ag"]->id, 9);  // a later variety of the same code replaces the earlier
    EXPECT_EQ(map["ag"]->product_class, 1);
    EXPECT_FALSE(ReadVarieties(Parse(R"({"code":"ag"})"), map));
}

TEST(ReferenceAnswers, MarketLogInServers) {
    struct Case {
        const char* answer;
        std::set<SServerAddr> market;
        std::set<SServerAddr> download;
        size_t rejected;
    };
    const Case cases[] = {
        {R"([5014,"1",[10000,["1.2.3.4:80","5.6.7.8:90"]]])",
         {{"1.2.3.4", 80}},
         {{"5.6.7.8", 90}},
         0},
        {R"([5014,"1",[10000,[["1.2.3.4:80","1.2.3.5:81",""],""]]])",
         {{"1.2.3.4", 80}, {"1.2.3.5", 81}},
         {},
         0},
        {R"([5014,"1",[10000,"x",["300.1.1.1:80","1.2.3.4:0"]]])", {}, {}, 2},
        // Addresses that do not parse whole are skipped whole, never kept in part.
        {R"([5014,"1",[10000,[["1.2.3:80","1.2.3.4:65536","1.2.3.4:80x","9.9.9.9:9"],"1.2.3.4"]]])",
         {{"9.9.9.9", 9}},
         {},
         4},
        {R"([5014,"1",[10000]])", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::set<SServerAddr> market, download;
        std::vector<std::string> rejected;
        ReadMarketServers(Parse(c.answer), market, download, rejected);
        EXPECT_EQ(market, c.market);
        EXPECT_EQ(download, c.download);
        EXPECT_EQ(rejected.size(), c.rejected);
    }
}

TEST(ReferenceAnswers, TradingSignalsAndDays) {
    std::map<std::string, std::vector<qvEngine::SSigTime>> signals;
    ASSERT_TRUE(ReadTradingSignals(Parse(R"([["rb",[[-10800,0],[54000,3]]],["x",7]])"), signals));
    EXPECT_EQ(signals["rb"], (std::vector<qvEngine::SSigTime>{{0, -10800}, {3, 54000}}));
    EXPECT_TRUE(signals["x"].empty());

    std::map<std::string, int64_t> days;
    ASSERT_TRUE(
        ReadTradingDays(Parse(R"([{"instrument_id":"rb2410","trading_day":1709596800}])"), days));
    EXPECT_EQ(days["rb2410"], 1709596800);
}

TEST(ReferenceAnswers, TradeDatePushOnlyOfType7036) {
    std::set<std::string> codes;
    uint32_t time = 0;
    EXPECT_TRUE(ReadTradeDatePush(Parse(R"([10002,[7036,[["a","b"],100]]])"), codes, time));
    EXPECT_EQ(codes, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(time, 100u);
    EXPECT_FALSE(ReadTradeDatePush(Parse(R"([10002,[4008,[["a"],100]]])"), codes, time));
    EXPECT_FALSE(ReadTradeDatePush(Parse(R"([10002,["7036",[["a"],100]]])"), codes, time));
}

TEST(ReferenceAnswers, InstrumentCodesAreUntrustedText) {
    const std::pair<std::string, bool> cases[] = {
        {"rb2410", true},
        {"IF2409", true},
        {"SPD m2409&m2501", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../../etc/passwd", false},
        {"a\\b", false},
        {" rb", false},
        {"rb\n2410", false},
        {std::string("rb\0x", 4), false},
        {"螺纹", false},
        {std::string(kMaxCodeBytes, 'a'), true},
        {std::string(kMaxCodeBytes + 1, 'a'), false},
    };
    for (const auto& [code, usable] : cases) {
        EXPECT_EQ(IsUsableCode(code), usable) << LogText(code);
    }
    EXPECT_EQ(LogText("a\n\x01"
                      "b\\"),
              "a\\x0A\\x01b\\x5C");
    EXPECT_EQ(LogText(std::string(100, 'x'), 4), "xxxx...");

    // Each reader keeps the usable codes and hands back the others.
    InstrumentMap instruments;
    std::vector<std::string> rejected;
    ASSERT_TRUE(
        ReadInstruments(Parse(R"([{"code":"rb2410"},{"code":"../x"},{"code":"a\nb"},{"id":3}])"),
                        instruments, &rejected));
    EXPECT_EQ(instruments.size(), 1u);
    EXPECT_EQ(rejected, (std::vector<std::string>{"../x", "a\nb", ""}));

    std::map<std::string, int64_t> days;
    rejected.clear();
    ASSERT_TRUE(ReadTradingDays(
        Parse(
            R"([{"instrument_id":"/tmp/x","trading_day":1},{"instrument_id":"ag","trading_day":2}])"),
        days, &rejected));
    EXPECT_EQ(days, (std::map<std::string, int64_t>{{"ag", 2}}));
    EXPECT_EQ(rejected, (std::vector<std::string>{"/tmp/x"}));

    std::set<std::string> codes;
    uint32_t time = 0;
    rejected.clear();
    EXPECT_TRUE(ReadTradeDatePush(Parse(R"([10002,[7036,[["a","..","b\u0000"],100]]])"), codes,
                                  time, &rejected));
    EXPECT_EQ(codes, (std::set<std::string>{"a"}));
    EXPECT_EQ(rejected.size(), 2u);
}

}  // namespace
}  // namespace market
