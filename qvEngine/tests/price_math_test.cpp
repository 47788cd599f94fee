#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "qvEngine/records/PriceMath.h"

namespace {

using qvEngine::FormatPrice;
using qvEngine::ToCents;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// The published formulas, in doubles, as the reference where a double computes them exactly.
double TenthPower(int n) {  // 0.1^n by repeated squaring
    double result = 1;
    double base = 0.1;
    for (; n > 0; n >>= 1) {
        if (n & 1) {
            result *= base;
        }
        base *= base;
    }
    return result;
}

double CentsBeforeRounding(int decimals, int64_t value) {
    double x = static_cast<double>(value);
    for (int i = 0; i < decimals - 2; ++i) {
        x *= 0.1;
    }
    return x;
}

std::string FormulaPrice(int decimals, int64_t value) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals,
                  static_cast<double>(value) * TenthPower(decimals));
    return buffer;
}

TEST(PriceMathTest, ToCentsTable) {
    struct Case {
        int decimals;
        int64_t value;
        int64_t cents;
    };
    const Case cases[] = {
        {4, 123456, 1235},  // 12.3456 -> 12.35
        {4, -123450, -1235},
        {0, 7, 700},
        {1, 7, 70},
        {2, 5, 5},
        {-1, 5, 0},
        {3, 5, 1},  // half rounds away from zero, both ways
        {3, -5, -1},
        {3, 4, 0},
        {3, -4, 0},
        {17, 1'500'000'000'000'000, 2},
        {17, -1'499'999'999'999'999, -1},
        {2, kMax, kMax},
        {2, kMin, kMin},
        {3, kMax, 922'337'203'685'477'581},
        {3, kMin, -922'337'203'685'477'581},
        {18, kMax, 922},
        {18, kMin, -922},
        {1, 922'337'203'685'477'580, 9'223'372'036'854'775'800},
        // Past the int64 range the amount stops at the limit instead of wrapping.
        {1, 922'337'203'685'477'581, kMax},
        {0, kMax, kMax},
        {0, kMin, kMin},
        {0, -92'233'720'368'547'759, kMin},
        // Decimals no 64-bit amount can carry.
        {19, kMax, 0},
        {1000000000, 5, 0},
        {std::numeric_limits<int>::min(), 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToCents(c.decimals, c.value), c.cents) << c.decimals << " " << c.value;
    }
}

TEST(PriceMathTest, FormatPriceTable) {
    struct Case {
        int decimals;
        int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {2, 123456, "1234.56"},
        {0, 5, "5"},
        {1, 35100, "3510.0"},
        {2, 0, "0.00"},
        {2, -5, "-0.05"},
        {3, -1000, "-1.000"},
        {18, 1, "0.000000000000000001"},
        {18, kMax, "9.223372036854775807"},
        {18, kMin, "-9.223372036854775808"},
        {0, kMin, "-9223372036854775808"},
        {0, kMax, "9223372036854775807"},
        {-1, 5, ""},
        {19, 5, ""},
        {std::numeric_limits<int>::max(), 5, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatPrice(c.decimals, c.value), c.text) << c.decimals << " " << c.value;
    }
}

// Wherever the double formulas are exact, the integer helpers give the same answers.
TEST(PriceMathTest, IntegersAgreeWithTheFormulasWhereTheseAreExact) {
    std::mt19937_64 random(20240617);
    std::uniform_int_distribution<int64_t> values(-1'000'000'000'000, 1'000'000'000'000);
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        const int64_t value = values(random);
        const int decimals = static_cast<int>(random() % 9);  // 0..8
        EXPECT_EQ(FormatPrice(decimals, value), FormulaPrice(decimals, value))
            << decimals << " " << value;

        const int centsDecimals = 3 + static_cast<int>(random() % 8);  // 3..10
        const double x = CentsBeforeRounding(centsDecimals, value);
        // Skip amounts that sit on a rounding boundary: there the double's error decides.
        if (std::fabs(std::fabs(x - std::trunc(x)) - 0.5) < 1e-6) {
            continue;
        }
        const int64_t formula = static_cast<int64_t>(x > 0 ? x + 0.5 : x - 0.5);
        EXPECT_EQ(ToCents(centsDecimals, value), formula) << centsDecimals << " " << value;
        ++compared;
    }
    EXPECT_GT(compared, 19000);
}

}  // namespace
