// The market log line of a decoded tick:
//   "\t深度行情\t<time text>\t<code>\t<last price>\t总手数:<volume> 买1:<bid 1> 卖1:<ask 1>"
// (the bid and ask only when the record announces depth levels). Bytes of the wire texts that are
// control characters (and, in the time text, anything beyond printable ASCII) are written as
// \xNN, so nothing from the wire reaches the log as it is. A tick of an instrument number the node
// does not hold shows "#<number>" in place of its code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "qvEngine/market/MarketInfo.h"

namespace market {

inline constexpr size_t kQuoteLogLineMax = 1023;

// Writes the line into out (replacing its contents, keeping its capacity); code is null for an
// unknown instrument number.
void FormatQuoteLogLine(const SMarketInfo& tick,
                        const char* timeText,
                        size_t timeLength,
                        const std::string* code,
                        uint32_t instrumentNo,
                        std::string& out);

}  // namespace market
