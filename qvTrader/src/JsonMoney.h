// Money and other 64-bit amounts read from server answers. A JSON integer is taken as it is, a
// number with a fraction is rounded to the nearest integer with halves away from zero; anything
// else (absent, a boolean, text, a number outside the 64-bit range) reads as the default. Nothing
// goes through 32 bits, so large and negative amounts keep their value.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qvtrader {

int64_t JsonToInt64(const Json::Value& value, int64_t def = 0);
int64_t JsonToInt64(const Json::Value& object, std::string_view key, int64_t def);
// True for a JSON number (integer or real); booleans are no numbers here.
bool IsJsonNumber(const Json::Value& value);
// True for a JSON integer; booleans are no integers here.
bool IsJsonInteger(const Json::Value& value);
// A string as it is, an integer as its decimal text; anything else gives the empty text.
std::string JsonText(const Json::Value& value);

}  // namespace qvtrader
