#include "JsonMoney.h"

#include <cmath>

#include "qvEngine/json/JsonRead.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;

bool IsJsonNumber(const Json::Value& value) {
    return value.isNumeric() && !value.isBool();
}

bool IsJsonInteger(const Json::Value& value) {
    return JsonRead::IsInteger(value) && !value.isBool();
}

int64_t JsonToInt64(const Json::Value& value, int64_t def) {
    if (!IsJsonNumber(value)) {
        return def;
    }
    if (JsonRead::IsInteger(value)) {
        return JsonRead::Int64(value, def);
    }
    const double rounded = std::round(JsonRead::Real(value));  // halves away from zero
    // 2^63 is exactly representable; every double below it in magnitude fits.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(rounded > -kLimit - 1.0 && rounded < kLimit)) {
        return def;
    }
    return static_cast<int64_t>(rounded);
}

int64_t JsonToInt64(const Json::Value& object, std::string_view key, int64_t def) {
    return JsonToInt64(JsonRead::Member(object, key), def);
}

std::string JsonText(const Json::Value& value) {
    if (value.isString()) {
        return JsonRead::String(value);
    }
    if (value.isInt64()) {
        return std::to_string(value.asInt64());
    }
    if (value.isUInt64()) {
        return std::to_string(value.asUInt64());
    }
    return {};
}

}  // namespace qvtrader
