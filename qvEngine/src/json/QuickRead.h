// The quick reader of the plain JSON most server texts are, in front of jsoncpp's reader.
#pragma once

#include <json/reader.h>
#include <json/value.h>

#include <string_view>

namespace qvEngine::JsonText::detail {

enum class EQuickRead {
    kOk,
    kDeclined,  // not plain: the full reader reads it (and reports its faults)
};

// Reads a text of objects and arrays at most kQuickDepth deep, strings without escapes,
// integers of up to 18 digits (without leading zeros), true, false and null, with the spaces JSON
// allows between them: the value jsoncpp's reader makes of the same text. Anything else (a
// fraction or exponent, an escape, a long integer, a syntax error, more than one value) is
// declined and *out left as it was.
EQuickRead QuickRead(std::string_view text, Json::Value* out);

constexpr int kQuickDepth = 16;

// jsoncpp's reader as Parse sets it up, one per thread: it reads what QuickRead declines.
Json::CharReader& FullReader();

}  // namespace qvEngine::JsonText::detail
