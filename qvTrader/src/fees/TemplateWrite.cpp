#include "fees/TemplateWrite.h"

namespace qvtrader {

namespace {

// A column whose values are all set and all zero goes out as 0; any other value, however small,
// goes out as it is.
Json::Value CommissionColumn(const CommissionUnit& unit) {
    bool allZero = true;
    for (const auto& kind : unit.Values) {
        for (double value : kind) {
            allZero = allZero && !IsRateUnset(value) && value == 0.0;
        }
    }
    if (allZero) {
        return Json::Value(0);
    }
    Json::Value kinds(Json::arrayValue);
    for (const auto& kind : unit.Values) {
        Json::Value months(Json::arrayValue);
        for (double value : kind) {
            months.append(IsRateUnset(value) ? Json::Value() : Json::Value(value));
        }
        kinds.append(months);
    }
    return kinds;
}

}  // namespace

Json::Value WriteCommissionDetails(const CommissionDetails& details) {
    Json::Value rows(Json::arrayValue);
    for (const auto& [product, units] : details) {
        Json::Value row(Json::arrayValue);
        row.append(product);
        if (const CommissionUnit* turnover =
                FindCommissionUnit(units, COMMISSION_COLUMN_TURNOVER)) {
            row[1] = CommissionColumn(*turnover);
        }
        if (const CommissionUnit* perLot = FindCommissionUnit(units, COMMISSION_COLUMN_PER_LOT)) {
            row[2] = CommissionColumn(*perLot);  // element 1 stays null without a turnover column
        }
        rows.append(row);
    }
    return rows;
}

Json::Value WriteMarginDetails(const MarginDetails& details) {
    const MarginUnit fresh;
    Json::Value rows(Json::arrayValue);
    for (const auto& [product, unit] : details) {
        const MarginUnit& values = unit ? *unit : fresh;
        Json::Value row(Json::arrayValue);
        row.append(product);
        for (int item = 0; item < kMarginItems; ++item) {
            Json::Value sides(Json::arrayValue);
            for (int side : {1, 0}) {
                Json::Value months(Json::arrayValue);
                for (double value : values.Values[item][side]) {
                    if (!IsRateUnset(value)) {
                        months.append(value);
                    } else {
                        months.append(item < 2 ? Json::Value() : Json::Value(0));
                    }
                }
                sides.append(months);
            }
            row.append(sides);
        }
        rows.append(row);
    }
    return rows;
}

}  // namespace qvtrader
