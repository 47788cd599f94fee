// The history page read straight from the answer text: on every text it takes, the same bars and
// counts as the parsed reader; every other text is declined with the list untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "PageDiff.h"

namespace market::test {
namespace {

bool Continuous(int code) {
    return code == 50011 || code == 50005;
}

// An answer of code around the items: a page, or a whole continuous-contract answer.
std::string Answer(const std::string& items, int code = 504) {
    return "[" + std::to_string(code) + ",\"12\"," + (Continuous(code) ? "[" : "[10003,[") + items +
           (Continuous(code) ? "]]" : "]]]");
}

// An answer holding one minute item of 2024-03-04: sequence, further members and bar as written.
std::string OneItem(const std::string& sequence,
                    const std::string& bar = R"(["rb",1,2,3,4,5,6])",
                    const std::string& more = "") {
    return Answer(R"({"sequence":)" + sequence + more + R"(,"trading_day":"2024-03-04","kline":)" +
                  bar + "}");
}

const std::string kItem =
    R"({"sequence":541,"trading_day":"2024-03-04","kline":["rb",1,2,3,4,5,6]})";

TEST(PageText, EdgeTextsAreReadAlikeOrDeclined) {
    struct Case {
        const char* name;
        std::string text;
        bool taken;
        size_t added;    // by the text reader, when taken
        int code = 504;  // read as the page of
    };
    // clang-format off
    const Case cases[] = {
        {"plain page", Answer(kItem + "," + kItem), true, 2},
        {"no items", Answer(""), true, 0},
        {"white space between all tokens",
         " [ 504 ,\t\"12\" ,\n[ 10003 ,\r[ { \"kline\" : [ \"rb\" , 1 , 2 , 3 , 4 , 5 , 6 ] , "
         "\"trading_day\" : \"2024-03-04\" , \"seq\" : 0 } ] ] ] \n", true, 1},
        {"members in any order, seq without sequence",
         Answer(R"({"kline":["rb",1,2,3,4,5,6],"seq":3,"trading_day":"2024-03-04"})"), true, 1},
        {"sequence wins over seq",
         Answer(R"({"seq":3,"sequence":4,"trading_day":"2024-03-04","kline":["rb",1,2,3,4,5,6]})"),
         true, 1},
        {"empty item, no day, no sequence, bad day: dropped",
         Answer(R"({},{"sequence":1,"kline":["rb",1,2,3,4,5,6]},)"
                R"({"trading_day":"2024-03-04","kline":["rb",1,2,3,4,5,6]},)"
                R"({"sequence":1,"trading_day":"2024-13-04","kline":["rb",1,2,3,4,5,6]},)"
                R"({"sequence":1,"date":"2024-03-04","kline":["rb",1,2,3,4,5,6]})"), true, 0},
        {"negative volume, negative zero, 18 digits",
         Answer(R"({"sequence":1,"trading_day":"2024-03-04","kline":["rb",1,2,3,4,5,-1]},)"
                R"({"sequence":-0,"trading_day":"2024-03-04",)"
                R"("kline":["",-999999999999999999,2,3,4,5,999999999999999999]})"), true, 1},
        {"a sequence whose time is out of range is dropped",
         OneItem("999999999999999999"), true, 0},
        {"day page takes date", Answer(R"({"date":"2024-03-04","kline":["rb",1,2,3,4,5,6]})", 505),
         true, 1, 505},
        {"19 digits", OneItem("1000000000000000000"), false, 0},
        {"fraction", OneItem("1.0"), false, 0},
        {"exponent", OneItem("1", R"(["rb",1e2,2,3,4,5,6])"), false, 0},
        {"leading zero", OneItem("01"), false, 0},
        {"escape in text", OneItem("1", R"(["r\u0062",1,2,3,4,5,6])"), false, 0},
        {"byte beyond ASCII", OneItem("1", "[\"\xE8\x9E\xBA\",1,2,3,4,5,6]"), false, 0},
        {"unknown member", OneItem("1", R"(["rb",1,2,3,4,5,6])", R"(,"x":1)"), false, 0},
        {"member twice", OneItem("1", R"(["rb",1,2,3,4,5,6])", R"(,"sequence":2)"), false, 0},
        {"short bar", OneItem("1", R"(["rb",1,2,3,4,5])"), false, 0},
        {"long bar", OneItem("1", R"(["rb",1,2,3,4,5,6,7])"), false, 0},
        {"boolean price", OneItem("1", R"(["rb",true,2,3,4,5,6])"), false, 0},
        {"item not an object", Answer(kItem + ",null"), false, 0},
        {"trailing comma", Answer(kItem + ","), false, 0},
        {"text after the answer", Answer(kItem) + "x", false, 0},
        {"truncated", Answer(kItem).substr(0, 40), false, 0},
        {"NUL inside", Answer(kItem + std::string(1, '\0')), false, 0},
        {"byte order mark", "\xEF\xBB\xBF" + Answer(kItem), false, 0},
        {"another status", "[504,\"12\",[10004,[" + kItem + "]]]", false, 0},
        {"another code", Answer(kItem, 505), false, 0},
        {"a further element", "[504,\"12\",[10003,[" + kItem + "]],1]", false, 0},
        // Continuous-contract answers: the five prices above 0, the query's code, no paging.
        {"continuous days",
         Answer(R"({"trading_day":"2024-03-04","dkline":["x",1,2,3,4,5,-6]},)"
                R"({"date":"2024-03-05","dkline":["rb",1,2,3,0,5,6]},)"
                R"({"dkline":["rb",1,2,3,4,5,6]})", 50011), true, 1, 50011},
        {"trading day wins over date",
         Answer(R"({"date":"2024-03-05","trading_day":"2024-03-04","kline":["rb",1,2,3,4,5,6]})",
                505), true, 1, 505},
        {"continuous: trading day wins over date",
         Answer(R"({"trading_day":"2024-03-04","date":"2024-03-05","dkline":["rb",1,2,3,4,5,6]})",
                50011), true, 1, 50011},
        {"continuous days take no kline",
         Answer(R"({"trading_day":"2024-03-04","kline":["rb",1,2,3,4,5,6]})", 50011), false, 0,
         50011},
        {"continuous days take no sequence",
         Answer(R"({"sequence":1,"trading_day":"2024-03-04","dkline":["rb",1,2,3,4,5,6]})",
                50011), false, 0, 50011},
        {"continuous minutes over midnight",
         Answer(R"({"sequence":-180,"trading_day":"2024-03-04","kline":["rb",1,2,3,4,5,6]},)"
                R"({"sequence":30,"date":"2024-03-04","kline":["rb",1,2,3,4,5,6]},)"
                R"({"trading_day":"2024-03-04","kline":["rb",1,2,3,4,5,6]})", 50005), true, 2,
         50005},
        {"continuous minutes take no seq",
         Answer(R"({"seq":1,"trading_day":"2024-03-04","kline":["rb",1,2,3,4,5,6]})", 50005),
         false, 0, 50005},
        {"continuous answer of a page's shape", Answer(kItem, 504).replace(1, 3, "50005"), false,
         0, 50005},
        {"continuous answer of another code", Answer(kItem, 50005), false, 0, 50011},
    };
    // clang-format on
    for (const Case& c : cases) {
        const SPageDiff diff = ComparePageReads(c.text, c.code, 1, 100);
        EXPECT_EQ(diff.taken, c.taken) << c.name;
        EXPECT_EQ(diff.difference, "") << c.name;
        if (c.taken) {
            BarList bars;
            const std::optional<SPageRead> read =
                Continuous(c.code) ? ReadContinuousText(c.text, c.code, kContinuousCode, bars, 100)
                                   : ReadPageText(c.text, c.code, bars, 100);
            ASSERT_TRUE(read.has_value()) << c.name;
            EXPECT_EQ(read->added, c.added) << c.name;
        }
    }
}

TEST(PageText, TheCapStopsAddingButTheRestMustStillBeValid) {
    const std::string page = Answer(kItem + "," + kItem + "," + kItem);
    for (size_t cap : {0u, 1u, 2u, 3u, 4u, 5u}) {
        const SPageDiff diff = ComparePageReads(page, 504, 1, cap);
        EXPECT_TRUE(diff.taken) << cap;
        EXPECT_EQ(diff.difference, "") << cap;
    }
    BarList bars;
    const std::optional<SPageRead> read = ReadPageText(page, 504, bars, 2);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->full);
    EXPECT_EQ(bars.size(), 2u);
    // A fault after the cap is still a fault: declined, and the list left as it was.
    const std::string broken = page.substr(0, page.size() - 3) + ",7]]]";
    EXPECT_FALSE(ReadPageText(broken, 504, bars, 2).has_value());
    EXPECT_EQ(bars.size(), 2u);
    EXPECT_EQ(ComparePageReads(broken, 504, 0, 2).difference, "");
}

// Pages of plain items, some of them bent in ways the text reader takes or declines.
std::string RandomPage(std::mt19937& rng, int code) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* const days[] = {"2024-03-04", "2024-03-05", "2024-02-29",
                                "2023-02-29", "2024-13-01", "",
                                "20240304",   "2024-3-4",   "1970-01-01"};
    const char* const numbers[] = {"0",
                                   "1",
                                   "-1",
                                   "-0",
                                   "3000",
                                   "4294967301",
                                   "-2147483649",
                                   "153722867280912930",
                                   "999999999999999999",
                                   "1.5",
                                   "007",
                                   "1e3",
                                   "true",
                                   "null",
                                   "\"5\"",
                                   "9223372036854775808"};
    const char* const spaces[] = {"", "", "", " ", "\n\t", "\r"};
    auto ws = [&] { return std::string(spaces[pick(6)]); };
    auto number = [&] { return pick(10) == 0 ? numbers[pick(16)] : std::to_string(pick(2000)); };
    std::string items;
    const int count = pick(12);
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> members;
        // Continuous-contract days take no sequence, continuous minutes no "seq": now and then.
        if (code == 50011 ? pick(20) == 0 : pick(6) != 0) {
            members.push_back("\"sequence\":" + ws() + number());
        }
        if (Continuous(code) ? pick(40) == 0 : pick(8) == 0) {
            members.push_back("\"seq\":" + number());
        }
        if (pick(8) != 0) {
            members.push_back(std::string(pick(5) == 0 ? "\"date\"" : "\"trading_day\"") + ":\"" +
                              days[pick(9)] + "\"");
        }
        if (pick(10) != 0) {
            const char* name = code == 50011 ? "\"dkline\":" : "\"kline\":";
            if (pick(30) == 0) {
                name = code == 50011 ? "\"kline\":" : "\"dkline\":";  // the other answer's
            }
            std::string bar = "[" + ws() + (pick(10) == 0 ? "7" : "\"rb2410\"");
            const int fields = pick(8) == 0 ? 5 + pick(4) : 6;
            for (int f = 0; f < fields; ++f) {
                bar += "," + ws() + number() + ws();
            }
            members.push_back(name + bar + "]");
        }
        if (pick(30) == 0) {
            members.push_back(members.empty() ? "\"x\":1" : members.front());  // a member twice
        }
        std::shuffle(members.begin(), members.end(), rng);
        std::string item = "{";
        for (const std::string& m : members) {
            item += (item.size() > 1 ? "," : "") + ws() + m;
        }
        items += (i == 0 ? "" : ",") + ws() + (pick(40) == 0 ? "[]" : item + "}");
    }
    std::string text = Answer(items, code);
    if (pick(20) == 0 && !text.empty()) {
        text.erase(static_cast<size_t>(pick(static_cast<int>(text.size()))), 1);  // a byte lost
    }
    return text;
}

TEST(PageText, RandomPagesAreReadAlike) {
    std::mt19937 rng(20240304);
    size_t taken = 0;
    size_t declined = 0;
    for (int round = 0; round < 3000; ++round) {
        static constexpr int kCodes[] = {504, 505, 504, 50011, 50005};
        const int code = kCodes[round % 5];
        const std::string text = RandomPage(rng, code);
        const size_t cap = rng() % 4 == 0 ? rng() % 8 : 1000;
        const SPageDiff diff = ComparePageReads(text, code, rng() % 3, cap);
        ASSERT_EQ(diff.difference, "") << text;
        (diff.taken ? taken : declined) += 1;
    }
    // Both ways were exercised often.
    EXPECT_GT(taken, 500u);
    EXPECT_GT(declined, 500u);
}

}  // namespace
}  // namespace market::test
