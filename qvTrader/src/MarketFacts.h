// What the trader node asks the market node. The node is looked up at each call; without one
// every instrument answers as unknown, so nothing here depends on the market module being loaded.
#pragma once

#include <string>

namespace qvtrader::market {

// 1 when the instrument (or the variety of that code) trades on a domestic exchange, else 0.
int IsDomestic(const std::string& instrument);
// The exchange number (1 SHFE ... 5 VMARKET, 6 another), 0 when unknown.
int ExchangeNo(const std::string& instrument);
// The number of price decimals, -1 when unknown.
int PriceDotCount(const std::string& instrument);

// product := the instrument's product code and month := its contract month; month 0 and product
// untouched for an unknown instrument.
void VarietyAndMonth(const std::string& instrument, std::string& product, int& month);

// Nonzero when the instrument trades on a domestic exchange; 0 when unknown.
int IsDomesticExchange(const std::string& instrument);

}  // namespace qvtrader::market
