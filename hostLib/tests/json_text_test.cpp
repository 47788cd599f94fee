#include <gtest/gtest.h>

#include "hostLib/JsonText.h"
#include "hostLib/TDGUID.h"

namespace {

using namespace hostLib;

TEST(JsonTextTest, ParseRejectsPartialDeepAndBrokenTexts) {
    Json::Value v;
    EXPECT_TRUE(ParseJson("[1,\"a\",{\"k\":2}]", v));
    EXPECT_TRUE(ParseJson(std::string("[1]\0\0", 5), v));  // trailing NULs of a C buffer
    const std::string bad[] = {"",
                               "[1,2",
                               "[1] x",
                               "{\"a\":}",
                               "nul",
                               "[1]]",
                               std::string(200, '[') + std::string(200, ']')};
    for (const std::string& text : bad) {
        std::string why;
        EXPECT_FALSE(ParseJson(text, v, &why)) << text.substr(0, 20);
        EXPECT_TRUE(v.isNull());
        EXPECT_FALSE(why.empty());
    }
    const std::string deepOk =
        std::string(kJsonDepthLimit - 1, '[') + std::string(kJsonDepthLimit - 1, ']');
    EXPECT_TRUE(ParseJson(deepOk, v));
}

TEST(JsonTextTest, WriteIsCompactSortedAndKeepsNonAscii) {
    Json::Value v(Json::objectValue);
    v["zeta"] = 1;
    v["alpha"] = "期货";
    v["mid"] = Json::Value(Json::arrayValue);
    EXPECT_EQ(WriteJson(v), "{\"alpha\":\"期货\",\"mid\":[],\"zeta\":1}");
}

TEST(JsonTextTest, TolerantReadsGiveDefaults) {
    Json::Value v;
    ASSERT_TRUE(
        ParseJson("[5,true,2.5,\"7\",9223372036854775807,18446744073709551615,3000000000,1e2]", v));
    int i = -1;
    int64_t l = -1;
    double d = 0;
    EXPECT_TRUE(JsonToInt(JsonAt(v, 0), i) && i == 5);
    EXPECT_TRUE(JsonToInt(JsonAt(v, 1), i) && i == 1);  // booleans count as integers
    EXPECT_FALSE(JsonToInt(JsonAt(v, 2), i));           // reals do not
    EXPECT_FALSE(JsonToInt(JsonAt(v, 3), i));           // nor texts
    EXPECT_TRUE(JsonToInt64(JsonAt(v, 4), l) && l == INT64_MAX);
    EXPECT_FALSE(JsonToInt64(JsonAt(v, 5), l));  // beyond int64
    EXPECT_FALSE(JsonToInt(JsonAt(v, 6), i));    // beyond int
    EXPECT_TRUE(JsonToReal(JsonAt(v, 2), d) && d == 2.5);
    EXPECT_TRUE(JsonToReal(JsonAt(v, 7), d) && d == 100.0);
    EXPECT_FALSE(JsonToReal(JsonAt(v, 0), d));  // an integer is no real number
    EXPECT_EQ(JsonInt(JsonAt(v, 99), 4), 4);
    EXPECT_EQ(JsonString(JsonMember(v, "x"), "none"), "none");  // not an object
    EXPECT_TRUE(JsonAt(JsonAt(v, 0), 0).isNull());              // not an array
}

TEST(TDGUIDTest, ValuesAreUniqueAndParsedStrictly) {
    TDGUID a;
    TDGUID b;
    EXPECT_GT(a.Value(), 0u);
    EXPECT_NE(a.Value(), b.Value());
    EXPECT_EQ(TDGUID(77).ToString(), "77");
    std::string text;
    b.FormatString(text);
    uint64_t parsed = 0;
    EXPECT_TRUE(TDGUID::Parse(text, parsed));
    EXPECT_EQ(parsed, b.Value());
    EXPECT_TRUE(TDGUID::Parse("18446744073709551615", parsed));
    for (const char* bad : {"", "0", "01", "-1", "+1", " 1", "1 ", "1a", "18446744073709551616",
                            "99999999999999999999"}) {
        EXPECT_FALSE(TDGUID::Parse(bad, parsed)) << bad;
    }
    EXPECT_EQ(GuidValue(&b), Json::Value(text));
}

}  // namespace
