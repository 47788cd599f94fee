#include "notify/JsonMoney.h"

#include <cmath>
#include <limits>

#include "qvEngine/json/JsonRead.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
// 2^63: the first double above the int64 range.
constexpr double kTwoPow63 = 9223372036854775808.0;

}  // namespace

bool IsJsonNumberOrBool(const Json::Value& value) {
    return JsonRead::IsInteger(value) || JsonRead::IsReal(value);
}

int64_t JsonToInt64(const Json::Value& value) {
    if (JsonRead::IsReal(value)) {
        const double rounded = std::round(JsonRead::Real(value));
        if (std::isnan(rounded)) {
            return 0;
        }
        if (rounded >= kTwoPow63) {
            return kMax;
        }
        if (rounded < -kTwoPow63) {
            return kMin;
        }
        return static_cast<int64_t>(rounded);
    }
    if (JsonRead::IsInteger(value) && JsonRead::UInt64(value, 0) > static_cast<uint64_t>(kMax)) {
        return kMax;
    }
    return JsonRead::Int64(value, 0);
}

}  // namespace qvtrader
