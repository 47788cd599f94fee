// Reads a day (505) or minute (504) history page straight from the answer text, without building
// a JSON document: a page of thousands of bars is read some thirty times faster that way.
//
// Only the plain shape the server writes is taken, white space allowed between tokens:
//   [code, "identifier", [10003, [item, ...]]]
//   item: {"sequence"|"seq": n, "trading_day"|"date": "text", "kline": ["text", six integers]}
// with the members of an item in any order, each at most once, any of them missing; text without
// escapes or bytes outside printable ASCII, integers of at most 18 digits without fraction or
// exponent. Any other text (another status, an item of another form, a syntax error) is left to
// the parsed path: JsonText::Parse and ReadDayPage / ReadMinutePage, which give the same result on
// every text taken here.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "history/HistoryAnswers.h"

namespace market {

// The bars of the page answer text of code (504 or 505), appended to out as ReadMinutePage or
// ReadDayPage would append them; nullopt, with out as it was, when the text is not of that shape.
std::optional<SPageRead> ReadPageText(std::string_view text, int code, BarList& out, size_t cap);

}  // namespace market
