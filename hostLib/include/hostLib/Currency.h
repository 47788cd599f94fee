// Currencies: the server's codes, the client's local numbers and display names, and the price
// conversion of server prices.
//
// Local numbers: 0 CNY, 1 USD, 2 HKD, 3 EUR, 4 JPY, 5 GBP, 6 SGD, 7 AUD, 8 CAD, 9 KRW, 10 MYR and
// 99 for "BASE", the record that carries an account's totals in its base currency. Unknown codes
// give -1; unknown numbers give empty texts.
#pragma once

#include <cstdint>
#include <string>

namespace hostLib {

inline constexpr int kCurrencyUnknown = -1;
inline constexpr int kCurrencyBase = 99;

}  // namespace hostLib

// Server code (any letter case) -> local number, -1 when unknown.
int g_CurrencyServer2Local(const std::string& code);
// Local number -> server code, empty when unknown.
std::string g_CurrencyLocal2Server(int currency);
// Local number -> display name, empty when unknown.
std::string g_getCurrencyName(int currency);
// Server prices already carry the instrument's decimals: the value is taken as it is.
int64_t g_PriceServer2Local(int64_t price, const std::string& instrument);
