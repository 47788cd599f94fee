// Reads a day (505) or minute (504) history page, or a continuous-contract answer (50011 days,
// 50005 minutes), straight from the answer text, without building a JSON document: an answer of
// thousands of bars is read many times faster that way.
//
// Only the plain shape the server writes is taken, white space allowed between tokens:
//   page:        [code, "identifier", [10003, [item, ...]]]
//     item:      {"sequence"|"seq": n, "trading_day"|"date": "text", "kline": ["text", 6 integers]}
//   continuous:  [code, "identifier", [item, ...]]
//     50011 item: {"trading_day"|"date": "text", "dkline": ["text", six integers]}
//     50005 item: {"sequence": n, "trading_day"|"date": "text", "kline": ["text", six integers]}
// with the members of an item in any order, each at most once, any of them missing; text without
// escapes or bytes outside printable ASCII, integers of at most 18 digits without fraction or
// exponent. Any other text (another status, an item of another form, a syntax error) is left to
// the parsed path: JsonText::Parse and ReadDayPage / ReadMinutePage / ReadContinuousBars, which
// give the same result on every text taken here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "history/HistoryAnswers.h"

namespace market {

// The bars of the page answer text of code (504 or 505), appended to out as ReadMinutePage or
// ReadDayPage would append them; nullopt, with out as it was, when the text is not of that shape.
std::optional<SPageRead> ReadPageText(std::string_view text, int code, BarList& out, size_t cap);
// The bars of a continuous-contract answer text of code (50011 or 50005) of the instrument,
// appended as ReadContinuousBars would append them; nullopt, with out as it was, otherwise.
std::optional<SPageRead> ReadContinuousText(std::string_view text,
                                            int code,
                                            const std::string& instrument,
                                            BarList& out,
                                            size_t cap);

}  // namespace market
