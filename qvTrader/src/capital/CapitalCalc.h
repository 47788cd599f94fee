// The local capital computation: the floating profit of a user's positions at the market node's
// last prices, per currency, and the capital records recomputed from it.
#pragma once

#include <cstdint>
#include <map>

#include "qvEngine/records/RecordLists.h"

class qvMarket;

namespace qvtrader {

// Floating profit by local currency number (the instrument's currency).
using CurrencySums = std::map<int, int64_t>;

// Adds each position's floating profit at its instrument's last price to the sum of its currency;
// each position keeps the price, the profit and (with a margin) the profit-to-margin ratio. The
// sums saturate. The market node is asked about each instrument once per call. Without a market
// node every instrument is unknown: currency -1, price 0.
void SumPositionMoney(qvEngine::PositionInfos& positions, CurrencySums& sums);

// The base-currency floating profit: the sums converted with the rates, in ascending currency
// order, rounded half away from zero (a total up to 0.01 rounds as a negative one) and kept
// within the int64 range.
int64_t RoundBaseTotal(double total);

}  // namespace qvtrader
