// A JSON number that becomes a 64-bit money amount.
#pragma once

#include <json/value.h>

#include <cstdint>

namespace qvtrader {

// A number written with a fraction or an exponent is rounded to the nearest integer, halves away
// from zero; an integer is taken as it is. A value beyond the int64 range stops at the limit on
// its side; anything that is no number is 0.
int64_t JsonToInt64(const Json::Value& value);

// True for a number (an integer, a boolean or a real), the values JsonToInt64 reads. (The money
// readers of JsonMoney.h in the module folder count no boolean as a number.)
bool IsJsonNumberOrBool(const Json::Value& value);

}  // namespace qvtrader
