// The value formats of the settlement page.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "settlement/SettlementFormat.h"

using namespace settlement;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(SettlementFormat, MoneyPricesAndRates) {
    EXPECT_EQ(FormatMoney(12345), "123.45");
    EXPECT_EQ(FormatMoney(-5), "-0.05");
    EXPECT_EQ(FormatMoney(-1), "-0.01");
    EXPECT_EQ(FormatMoney(0), "0.00");
    EXPECT_EQ(FormatPrice(123456, 2), "1234.56");
    EXPECT_EQ(FormatPrice(3650, 0), "3650");
    EXPECT_EQ(FormatPrice(5, 3), "0.005");
    EXPECT_EQ(FormatPrice(123456, -1), "");
    EXPECT_EQ(FormatPrice(1, 1000).size(), 20u);  // at most 18 decimals
    EXPECT_EQ(FormatRate(7.12345), "7.1235");
    EXPECT_EQ(FormatRate(0), "0.0000");
    EXPECT_EQ(FormatCount(3), "共3条");
    EXPECT_EQ(FormatNote("abc"), std::string(39, ' ') + "abc");
    EXPECT_EQ(FormatNote(std::string(50, 'x')), std::string(50, 'x'));
}

TEST(SettlementFormat, ColoursExchangesAndTimes) {
    EXPECT_EQ(ColourOf(1), "red");
    EXPECT_EQ(ColourOf(0), "black");
    EXPECT_EQ(ColourOf(-1), "green");
    const char* names[] = {"", "SHFE", "DCE", "CFFEX", "CZCE", "VMARKET", "JINWAI", ""};
    for (int n = 0; n <= 7; ++n) {
        EXPECT_EQ(ExchangeName(n), names[n]) << n;
    }
    EXPECT_EQ(ExchangeName(-1), "");
    // 2024-06-13 16:00:00 UTC is 2024-06-14 00:00:00 in Beijing.
    EXPECT_EQ(FormatBeijingTime(1718294400, "%Y-%m-%d %H:%M:%S"), "2024-06-14 00:00:00");
    EXPECT_EQ(FormatBeijingTime(0, "%H:%M:%S"), "08:00:00");
}

TEST(SettlementFormat, ProductsRoundHalvesAwayAndClampBeforeConverting) {
    struct Case {
        double a, b;
        int64_t rounded, truncated;
    } cases[] = {
        {2.5, 1, 3, 2},
        {-2.5, 1, -3, -2},
        {0, 7.5, 0, 0},
        {325.4, 7.1234, 2318, 2317},
        {1e300, 1e10, kMax, kMax},
        {-1e300, 1e10, kMin, kMin},
        {std::nan(""), 1, 0, 0},
        {std::numeric_limits<double>::infinity(), 1, kMax, kMax},
        {9.3e18, 1, kMax, kMax},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundedProduct(c.a, c.b), c.rounded) << c.a << " x " << c.b;
        EXPECT_EQ(TruncatedProduct(c.a, c.b), c.truncated) << c.a << " x " << c.b;
    }
    EXPECT_EQ(SaturatingAdd(kMax, 1), kMax);
    EXPECT_EQ(SaturatingAdd(kMin, -1), kMin);
    EXPECT_EQ(SaturatingSub(kMin, 1), kMin);
    EXPECT_EQ(SaturatingSub(0, kMin), kMax);
    EXPECT_EQ(SaturatingSub(5, 7), -2);
}

TEST(SettlementFormat, EscapesEveryMarkupCharacter) {
    EXPECT_EQ(EscapeHtml("<a href=\"x\">&'中</a>"),
              "&lt;a href=&quot;x&quot;&gt;&amp;&#39;中&lt;/a&gt;");
}

}  // namespace
