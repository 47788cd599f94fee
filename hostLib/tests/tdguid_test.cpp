#include <gtest/gtest.h>

#include "hostLib/TDGUID.h"

namespace {

using hostLib::TDGUID;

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
    EXPECT_EQ(hostLib::GuidValue(&b), Json::Value(text));
}

}  // namespace
