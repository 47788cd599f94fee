// Commission and margin rates of an instrument for a user, from the user's effective rate tables.
#include "MarketFacts.h"
#include "qvTraderImpl.h"

namespace {

const qvTrader::RatePair kUnsetPair{RATE_UNSET, RATE_UNSET};

// The instrument's product code and the month index (0 for month 1); false when either is not
// usable.
bool ProductAndMonth(const std::string& instrument, std::string& product, int& monthIndex) {
    int month = 0;
    qvtrader::market::VarietyAndMonth(instrument, product, month);
    if (product.empty() || month < 1 || month > kMonths) {
        return false;
    }
    monthIndex = month - 1;
    return true;
}

double ZeroWhenUnset(double value) {
    return IsRateUnset(value) ? 0.0 : value;
}

}  // namespace

qvTrader::RatePair qvTraderImpl::GetCommissionRate(int user,
                                                   const std::string& instrument,
                                                   int kind) {
    std::string product;
    int month = 0;
    if (!ProductAndMonth(instrument, product, month) || kind < 0 || kind >= kDealKinds) {
        return kUnsetPair;
    }
    const CommissionTmpl* rates = GetUserCommissionTmpl(user);
    if (rates == nullptr) {
        return kUnsetPair;
    }
    const auto units = rates->Details.find(product);
    if (units == rates->Details.end()) {
        return kUnsetPair;
    }
    RatePair pair = kUnsetPair;
    if (const CommissionUnit* perLot =
            FindCommissionUnit(units->second, COMMISSION_COLUMN_PER_LOT)) {
        pair.first = perLot->Values[kind][month];
    }
    if (const CommissionUnit* turnover =
            FindCommissionUnit(units->second, COMMISSION_COLUMN_TURNOVER)) {
        pair.second = turnover->Values[kind][month];
    }
    return pair;
}

qvTrader::RatePair qvTraderImpl::GetMarginRate(int user, const std::string& instrument, int kind) {
    std::string product;
    int month = 0;
    if (!ProductAndMonth(instrument, product, month) || (kind != 0 && kind != 1)) {
        return kUnsetPair;
    }
    const MarginTmpl* rates = GetUserMarginTmpl(user);
    if (rates == nullptr) {
        return kUnsetPair;
    }
    const auto unit = rates->Details.find(product);
    if (unit == rates->Details.end() || !unit->second) {
        return kUnsetPair;
    }
    const auto& values = unit->second->Values;
    return {ZeroWhenUnset(values[1][kind][month]), ZeroWhenUnset(values[0][kind][month])};
}
