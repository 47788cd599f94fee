// The value formats of the settlement page: money in hundredths, prices with their decimals, rates,
// colours, exchange names, UTC+8 times, HTML escaping and the products of amounts and rates.
#pragma once

#include <cstdint>
#include <string>

namespace settlement {

// 12345 -> "123.45", -5 -> "-0.05" (value x 0.01 printed with two decimals).
std::string FormatMoney(int64_t hundredths);
// value x 0.1^decimals with that many decimals; empty for negative decimals. More than 18 decimals
// are printed as 18 (no instrument has more; the text stays bounded).
std::string FormatPrice(int64_t value, int decimals);
// An exchange rate with four decimals.
std::string FormatRate(double rate);
// "red" above zero, "black" at zero, "green" below.
std::string ColourOf(int64_t value);
// 1 "SHFE" ... 5 "VMARKET", 6 "JINWAI"; any other number the empty text.
std::string ExchangeName(int exchange);
// A time value (seconds) on the UTC+8 wall clock with a strftime pattern.
std::string FormatBeijingTime(int64_t seconds, const char* pattern);
// "%42s" of a comment: right-aligned to at least 42 bytes.
std::string FormatNote(const std::string& comment);
// "共%d条".
std::string FormatCount(int64_t count);

// a x b as a double, rounded half away from zero / truncated, clamped to the 64-bit range (NaN
// gives 0) before the conversion.
int64_t RoundedProduct(double a, double b);
int64_t TruncatedProduct(double a, double b);
// A double clamped to the 64-bit range and truncated (NaN gives 0).
int64_t ClampToInt64(double x);
// a + b and a - b saturating at the 64-bit ends.
int64_t SaturatingAdd(int64_t a, int64_t b);
int64_t SaturatingSub(int64_t a, int64_t b);

// The text with & < > " ' written as character references, for any position in a page.
std::string EscapeHtml(const std::string& text);
void AppendEscapedHtml(std::string& out, const std::string& text);

}  // namespace settlement
