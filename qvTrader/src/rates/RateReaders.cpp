#include "rates/RateReaders.h"

#include <algorithm>

#include "qvEngine/json/JsonRead.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;

namespace {

// clang-format off
constexpr const char* kDealKindNames[kDealKinds] = {
    "entry_bull", "entry_bear", "exit_bull", "exit_bear", "exit_pre_bull", "exit_pre_bear",
};
// clang-format on

bool IsNumber(const Json::Value& value) {
    return JsonRead::IsInteger(value) || JsonRead::IsReal(value);
}

// One value of a commission row applied to one column of the product's units.
void ApplyCommissionValue(const Json::Value& value, int kind, int column, CommissionUnits& units) {
    if (IsNumber(value)) {
        CommissionUnit* unit = FindOrAddCommissionUnit(units, column);
        std::fill(std::begin(unit->Values[kind]), std::end(unit->Values[kind]),
                  JsonRead::Double(value));
        return;
    }
    if (!value.isArray()) {
        return;
    }
    CommissionUnit* unit = nullptr;
    const Json::ArrayIndex months = std::min<Json::ArrayIndex>(value.size(), kMonths);
    for (Json::ArrayIndex i = 0; i < months; ++i) {
        const Json::Value& month = value[i];
        if (!IsNumber(month)) {
            continue;
        }
        if (unit == nullptr) {
            unit = FindOrAddCommissionUnit(units, column);
        }
        unit->Values[kind][i] = JsonRead::Double(month);
    }
}

// The fields every template carries; Tmpl is CommissionTmpl or MarginTmpl. The two flags are
// booleans or integers (nonzero: set).
template <typename Tmpl>
void ReadTemplateFields(const Json::Value& object, Tmpl& tmpl) {
    tmpl.Id = JsonRead::Int(object, "id", 0);
    tmpl.Name = JsonRead::String(object, "name", "");
    tmpl.Desc = JsonRead::String(object, "desc", "");
    tmpl.AutoMerge = JsonRead::Int(object, "auto_merge", 0) != 0 ? 1 : 0;
    tmpl.Immutable = JsonRead::Int(object, "immutable", 0) != 0 ? 1 : 0;
    const Json::Value& uid = JsonRead::Member(object, "uid");
    tmpl.Uid = JsonRead::IsInteger(uid) ? JsonRead::Int(uid, -1) : -1;
}

template <typename Tmpl, typename ReadDetails>
void ReadTemplates(const Json::Value& list,
                   std::map<int, RefPtr<Tmpl>>& templates,
                   std::map<int, RefPtr<Tmpl>>& pending,
                   ReadDetails readDetails) {
    if (!list.isArray()) {
        return;
    }
    for (const Json::Value& object : list) {
        if (!object.isObject()) {
            continue;
        }
        RefPtr<Tmpl> current = new Tmpl;
        ReadTemplateFields(object, *current);
        templates[current->Id] = current;
        readDetails(JsonRead::Member(object, "details"), current->Details);

        RefPtr<Tmpl> next = new Tmpl;
        ReadTemplateFields(object, *next);
        const Json::Value& pendingRows = JsonRead::Member(object, "pending_details");
        readDetails(pendingRows, next->Details);
        if ((pendingRows.isArray() || pendingRows.isObject()) && pendingRows.size() > 0) {
            pending[next->Id] = next;
        }
    }
}

}  // namespace

int DealKindOf(const std::string& name) {
    for (int kind = 0; kind < kDealKinds; ++kind) {
        if (name == kDealKindNames[kind]) {
            return kind;
        }
    }
    return -1;
}

void ReadCommissionDetails(const Json::Value& rows,
                           std::map<std::string, CommissionUnits>& details) {
    if (!rows.isArray()) {
        return;
    }
    for (const Json::Value& row : rows) {
        if (!row.isArray() || row.size() < 4) {
            continue;
        }
        const Json::ArrayIndex n = row.size();
        const int kind = DealKindOf(JsonRead::String(row[n - 3]));
        if (kind < 0) {
            continue;
        }
        CommissionUnits& units = details[JsonRead::String(row[n - 4])];
        ApplyCommissionValue(row[n - 2], kind, COMMISSION_COLUMN_TURNOVER, units);
        ApplyCommissionValue(row[n - 1], kind, COMMISSION_COLUMN_PER_LOT, units);
    }
}

void ReadCommissionTemplates(const Json::Value& list,
                             qvTrader::CommissionTmplMap& templates,
                             qvTrader::CommissionTmplMap& pending) {
    ReadTemplates<CommissionTmpl>(list, templates, pending, ReadCommissionDetails);
}

void ReadMarginDetails(const Json::Value& rows,
                       std::map<std::string, RefPtr<MarginUnit>>& details) {
    if (!rows.isArray()) {
        return;
    }
    for (const Json::Value& row : rows) {
        if (!row.isArray()) {
            continue;
        }
        const int side = JsonRead::Int(JsonRead::At(row, 1), 0) == 0 ? 0 : 1;
        RefPtr<MarginUnit>& unit = details[JsonRead::String(JsonRead::At(row, 0))];
        if (!unit) {
            unit = new MarginUnit;
        }
        for (int item = 0; item < kMarginItems; ++item) {
            const Json::Value& months = JsonRead::At(row, static_cast<Json::ArrayIndex>(2 + item));
            for (int month = 0; month < kMonths; ++month) {
                const Json::Value& value =
                    JsonRead::At(months, static_cast<Json::ArrayIndex>(month));
                if (IsNumber(value)) {
                    unit->Values[item][side][month] = JsonRead::Double(value);
                }
            }
        }
    }
}

void ReadMarginTemplates(const Json::Value& list,
                         qvTrader::MarginTmplMap& templates,
                         qvTrader::MarginTmplMap& pending) {
    ReadTemplates<MarginTmpl>(list, templates, pending, ReadMarginDetails);
}

}  // namespace qvtrader
