// The bar-history readers: which items of a page become bars and with which fields.
#include <gtest/gtest.h>

#include "history/HistoryAnswers.h"
#include "qvEngine/json/JsonText.h"

namespace market {
namespace {

Json::Value Parse(const char* text) {
    Json::Value v;
    EXPECT_TRUE(qvEngine::JsonText::Parse(text, &v)) << text;
    return v;
}

constexpr int64_t kMar4 = 1709510400;  // 2024-03-04 00:00 UTC

struct PageCase {
    const char* name;
    bool minute;
    const char* items;
    size_t bars;     // bars read
    size_t dropped;  // unreadable items
};

TEST(HistoryAnswers, WhichItemsBecomeBars) {
    // clang-format off
    const PageCase cases[] = {
        {"day, both names", false,
         R"([{"seq":1,"trading_day":"2024-03-04","kline":["rb2410",1,2,3,4,5,6]},
             {"sequence":2,"date":"2024-03-05","kline":["rb2410",1,2,3,4,5,0]}])", 2, 0},
        {"negative volume skipped", false,
         R"([{"trading_day":"2024-03-04","kline":["rb2410",1,2,3,4,5,-1]}])", 0, 0},
        {"short bar, text price, no day", false,
         R"([{"trading_day":"2024-03-04","kline":["rb2410",1,2,3,4,5]},
             {"trading_day":"2024-03-04","kline":["rb2410","1",2,3,4,5,6]},
             {"kline":["rb2410",1,2,3,4,5,6]}, 7, null])", 0, 5},
        {"minute needs its sequence and trading_day", true,
         R"([{"sequence":541,"trading_day":"2024-03-04","kline":["rb2410",1,2,3,4,5,6]},
             {"trading_day":"2024-03-04","kline":["rb2410",1,2,3,4,5,6]},
             {"seq":542,"date":"2024-03-04","kline":["rb2410",1,2,3,4,5,6]}])", 1, 2},
        {"not an array", false, R"({"kline":[]})", 0, 0},
    };
    // clang-format on
    for (const PageCase& c : cases) {
        BarList out;
        const SPageRead read = c.minute ? ReadMinutePage(Parse(c.items), out, 100)
                                        : ReadDayPage(Parse(c.items), out, 100);
        EXPECT_EQ(out.size(), c.bars) << c.name;
        EXPECT_EQ(read.added, c.bars) << c.name;
        EXPECT_EQ(read.dropped, c.dropped) << c.name;
        EXPECT_FALSE(read.full) << c.name;
    }
}

TEST(HistoryAnswers, BarFieldsAndTimes) {
    BarList out;
    ReadDayPage(Parse(R"([{"trading_day":"2024-03-04",
                           "kline":["rb2410",3000,3010,3020,2990,3005,4294967301]}])"),
                out, 10);
    ReadMinutePage(Parse(R"([{"sequence":541,"trading_day":"2024-03-04",
                              "kline":["rb2410",1,2,3,4,5,6]}])"),
                   out, 10);
    ASSERT_EQ(out.size(), 2u);
    const SKLineData& d = *out[0];
    EXPECT_EQ(d.Code, "rb2410");
    EXPECT_EQ(d.TradingDay, 20240304u);
    EXPECT_EQ(d.Time, kMar4);
    EXPECT_EQ(d.Open, 3000);
    EXPECT_EQ(d.Close, 3010);
    EXPECT_EQ(d.High, 3020);
    EXPECT_EQ(d.Low, 2990);
    EXPECT_EQ(d.AvgPrice, 3005);
    EXPECT_EQ(d.Volume, 5);  // the low 32 bits of 2^32 + 5
    EXPECT_EQ(out[1]->Time, kMar4 + 541 * 60);
}

TEST(HistoryAnswers, ContinuousBarsKeepOnlyPositivePrices) {
    const Json::Value items = Parse(R"([
        {"trading_day":"2024-03-04","dkline":["x",3000,3010,3020,2990,3005,7]},
        {"date":"2024-03-05","dkline":["x",3000,3010,3020,0,3005,7]},
        {"trading_day":"2024-03-06","dkline":["x",3000,3010,3020,2990,-1,7]},
        {"trading_day":"2024-03-07","dkline":["x",3000,3010,3020,2990,3005,0]}])");
    BarList out;
    const SPageRead read = ReadContinuousBars(items, "rb2405", false, out, 10);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(read.dropped, 0u);
    EXPECT_EQ(out[0]->Code, "rb2405");  // the command's code, not the bar's
    EXPECT_EQ(out[0]->Volume, 7);
    EXPECT_EQ(out[1]->TradingDay, 20240307u);  // a zero volume is a bar
    EXPECT_EQ(out[0]->Time, kMar4);

    out.clear();
    ReadContinuousBars(Parse(R"([{"trading_day":"2024-03-04","sequence":600,
                                  "kline":["x",1,1,1,1,1,2]}])"),
                       "rb2405", true, out, 10);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->Time, kMar4 + 600 * 60);
}

TEST(HistoryAnswers, ThePageCapStopsReading) {
    const Json::Value items = Parse(R"([
        {"trading_day":"2024-03-04","kline":["a",1,1,1,1,1,1]},
        {"trading_day":"2024-03-05","kline":["a",1,1,1,1,1,1]},
        {"trading_day":"2024-03-06","kline":["a",1,1,1,1,1,1]}])");
    BarList out;
    EXPECT_FALSE(ReadDayPage(items, out, 3).full);
    const SPageRead second = ReadDayPage(items, out, 4);
    EXPECT_TRUE(second.full);
    EXPECT_EQ(second.added, 1u);
    EXPECT_EQ(out.size(), 4u);
    EXPECT_TRUE(ReadContinuousBars(Parse(R"([{"date":"2024-03-04","dkline":["a",1,1,1,1,1,1]}])"),
                                   "a", false, out, 4)
                    .full);
}

}  // namespace
}  // namespace market
