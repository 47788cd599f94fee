// The program text: ten header lines that carry a program's metadata, then its code. The marker
// line (the tenth) is the boundary between header and code for everything that reads a program
// text.
//
//   -- ====================================================== --
//   --
//   -- ====================================================== --
//   Trader.author     = "author"
//   Trader.name       = "name"
//   Trader.desc       = "desc"
//   Trader.runInterval= 5            (an empty line when -1)
//   Trader.logLevel   = 2            (an empty line when -1)
//   Trader.invokedAt  = "text"       (an empty line when empty)
//   -- 406EB1FD85CBED4BBFD448620B33CB8F                       --
//   <code>
//
// The quoted values are written as Lua string contents: a backslash, a double quote, a carriage
// return or a line feed is escaped, so no value can end its string, add a line of code or move
// the marker line.
#pragma once

#include <string>

#include "qvEngine/script/ProgramRecords.h"

namespace script {

inline constexpr char kBannerLine[] =
    "-- ====================================================== --";
inline constexpr char kMarkerLine[] =
    "-- 406EB1FD85CBED4BBFD448620B33CB8F                       --";
inline constexpr int kComposedHeaderLines = 10;

// The program's header and code as one text in *text; 10, the header's line count.
int ComposeHeader(const qvEngine::SPTrader& program, std::string* text);

// The number of the first line (counting from 1) that is exactly the marker line, and in *code
// everything after that line's line feed (left as it was when nothing follows). A text without
// the marker line is all code: *code = text and 0. A line ends at "\n", so a marker line followed
// by "\r\n" or a blank does not count.
int SplitHeader(const std::string& text, std::string* code);

// The text with the banner line in place of the marker line; a text without it unchanged.
std::string ShowHeader(const std::string& text);

}  // namespace script
