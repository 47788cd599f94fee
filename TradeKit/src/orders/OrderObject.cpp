#include "orders/OrderObject.h"

#include <cmath>
#include <limits>
#include <string>

#include "qvEngine/json/JsonRead.h"

namespace tradeKit {

namespace JsonRead = qvEngine::JsonRead;

namespace {

// jsoncpp's integral test: an integer, or a real without fraction that fits 64 bits.
std::optional<int64_t> Integral(const Json::Value& value) {
    int64_t out = 0;
    if ((value.type() == Json::intValue || value.type() == Json::uintValue) &&
        JsonRead::TryInt64(value, &out)) {
        return out;
    }
    if (value.type() == Json::realValue) {
        const double real = value.asDouble();
        if (std::isfinite(real) && std::trunc(real) == real && real >= -9.2e18 && real <= 9.2e18) {
            return static_cast<int64_t>(real);
        }
    }
    return std::nullopt;
}

bool IsNumber(const Json::Value& value) {
    return value.type() == Json::intValue || value.type() == Json::uintValue ||
           value.type() == Json::realValue;
}

// {kind, value} of a two-item array; anything else reads as a market price source.
qvEngine::SExePrice PriceSource(const Json::Value& value) {
    qvEngine::SExePrice source;
    if (value.isArray() && value.size() >= 2) {
        source.Kind = static_cast<int>(Integral(JsonRead::At(value, 0)).value_or(0));
        source.Value = Integral(JsonRead::At(value, 1)).value_or(0);
    }
    return source;
}

// A numeric level as a 64-bit integer: an integral value as it is, a real one truncated. Nothing
// for a number beyond the 64-bit range, whose conversion would be undefined.
std::optional<int64_t> Int64Level(const Json::Value& level) {
    if (const std::optional<int64_t> integral = Integral(level)) {
        return integral;
    }
    const double real = JsonRead::Double(level, 0.0);
    if (std::isfinite(real) && real >= -9.2e18 && real <= 9.2e18) {
        return static_cast<int64_t>(real);
    }
    return std::nullopt;
}

// A fixed leg of stop type 1, 2 or 3 at `level`; null, with `outOfRange` set, for a level that
// Int64Level refuses.
qvEngine::RefPtr<WinlossStrategy> FixedLeg(int64_t type,
                                           const Json::Value& level,
                                           bool* outOfRange) {
    qvEngine::RefPtr<WinlossStrategy> leg(new WinlossStrategy);
    leg->Type = 0;
    leg->Mode = type;
    if (type == 3) {
        leg->Value = RateToBits(JsonRead::Double(level, 0.0));
    } else if (const std::optional<int64_t> value = Int64Level(level)) {
        leg->Value = *value;
    } else {
        *outOfRange = true;
        return nullptr;
    }
    return leg;
}

qvEngine::RefPtr<WinlossStrategy> StopLoss(const Json::Value& order, bool* outOfRange) {
    const Json::Value& level = JsonRead::Member(order, "down_level");
    const std::optional<int64_t> type = IntegralMember(order, "down_type");
    if (!IsNumber(level) || !type) {
        return nullptr;
    }
    qvEngine::RefPtr<WinlossStrategy> leg;
    if (*type >= 1 && *type <= 3) {
        leg = FixedLeg(*type, level, outOfRange);
    } else if (*type == 4) {
        const std::optional<int64_t> value = Int64Level(level);
        if (!value) {
            *outOfRange = true;
            return nullptr;
        }
        leg = new WinlossStrategy;
        leg->Type = 1;
        leg->Mode = 0;
        leg->Value = *value;
    } else {
        return nullptr;
    }
    if (!leg) {
        return nullptr;
    }
    leg->PriceSource = PriceSource(JsonRead::Member(order, "down_price"));
    return leg;
}

qvEngine::RefPtr<WinlossStrategy> TakeProfit(const Json::Value& order, bool* outOfRange) {
    const Json::Value& level = JsonRead::Member(order, "up_level");
    const std::optional<int64_t> type = IntegralMember(order, "up_type");
    if (!type) {
        return nullptr;
    }
    qvEngine::RefPtr<WinlossStrategy> leg;
    if (*type >= 1 && *type <= 3 && IsNumber(level)) {
        leg = FixedLeg(*type, level, outOfRange);
        if (!leg) {
            return nullptr;
        }
    } else if (*type == 4 && level.isArray() && level.size() >= 2 &&
               Integral(JsonRead::At(level, 0)) && Integral(JsonRead::At(level, 1))) {
        leg = new WinlossStrategy;
        leg->Type = 1;
        leg->Mode = *Integral(JsonRead::At(level, 0));
        leg->Value = *Integral(JsonRead::At(level, 1));
    } else {
        return nullptr;
    }
    leg->PriceSource = PriceSource(JsonRead::Member(order, "up_price"));
    return leg;
}

}  // namespace

std::optional<int64_t> IntegralMember(const Json::Value& order, const char* key) {
    return Integral(JsonRead::Member(order, key));
}

OrderPrice ReadPrice(const Json::Value& order) {
    const Json::Value& price = JsonRead::Member(order, "price");
    OrderPrice out;
    out.Price = Integral(price).value_or(0);
    if (price.isString() && JsonRead::String(price) == "market") {
        out.IsMarket = true;
        out.Price = 0;
    }
    return out;
}

StopLegs ReadStopLegs(const Json::Value& order) {
    StopLegs legs;
    if (IntegralMember(order, "cond_type") != std::optional<int64_t>(1)) {
        return legs;
    }
    legs.StopLoss = StopLoss(order, &legs.LevelOutOfRange);
    legs.TakeProfit = TakeProfit(order, &legs.LevelOutOfRange);
    return legs;
}

}  // namespace tradeKit
