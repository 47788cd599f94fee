#include "fees/TemplateRead.h"

#include <algorithm>

#include "JsonMoney.h"
#include "qvEngine/json/JsonRead.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;

namespace {

constexpr const char* kDealKindNames[kDealKinds] = {
    "entry_bull", "entry_bear", "exit_bull", "exit_bear", "exit_pre_bull", "exit_pre_bear",
};

// A number sets every month of the kind; an array sets the months it gives numbers for.
void ApplyCommissionValue(const Json::Value& value, CommissionUnits& units, int column, int kind) {
    if (IsJsonNumber(value)) {
        CommissionUnit* unit = FindOrAddCommissionUnit(units, column);
        std::fill(std::begin(unit->Values[kind]), std::end(unit->Values[kind]),
                  JsonRead::Double(value));
        return;
    }
    if (!value.isArray()) {
        return;
    }
    const Json::ArrayIndex months = std::min<Json::ArrayIndex>(value.size(), kMonths);
    for (Json::ArrayIndex i = 0; i < months; ++i) {
        const Json::Value& month = value[i];
        if (IsJsonNumber(month)) {
            FindOrAddCommissionUnit(units, column)->Values[kind][i] = JsonRead::Double(month);
        }
    }
}

// The fields every template list entry carries; auto_merge is a boolean in commission lists and
// an integer in margin lists.
template <typename Tmpl>
void ReadTemplateFields(const Json::Value& entry, Tmpl& t, bool autoMergeAsInteger) {
    t.Id = JsonRead::Int(entry, "id", 0);
    t.Name = JsonRead::String(entry, "name", "");
    t.Desc = JsonRead::String(entry, "desc", "");
    t.AutoMerge = autoMergeAsInteger ? (JsonRead::Int(entry, "auto_merge", 0) != 0 ? 1 : 0)
                                     : (JsonRead::Bool(entry, "auto_merge", false) ? 1 : 0);
    t.Immutable = JsonRead::Bool(entry, "immutable", false) ? 1 : 0;
    const Json::Value& uid = JsonRead::Member(entry, "uid");
    t.Uid = JsonRead::IsInteger(uid) ? JsonRead::Int(uid, -1) : -1;
}

template <typename Tmpl, typename Map, typename ReadDetails>
void ReadTemplates(const Json::Value& list,
                   Map& templates,
                   Map& pending,
                   bool autoMergeAsInteger,
                   ReadDetails readDetails) {
    if (!list.isArray()) {
        return;
    }
    for (const Json::Value& entry : list) {
        if (!entry.isObject()) {
            continue;
        }
        RefPtr<Tmpl> t = new Tmpl;
        ReadTemplateFields(entry, *t, autoMergeAsInteger);
        templates[t->Id] = t;
        readDetails(JsonRead::Member(entry, "details"), t->Details);

        const Json::Value& pendingRows = JsonRead::Member(entry, "pending_details");
        RefPtr<Tmpl> p = new Tmpl;
        ReadTemplateFields(entry, *p, autoMergeAsInteger);
        readDetails(pendingRows, p->Details);
        if (pendingRows.isArray() && !pendingRows.empty()) {
            pending[p->Id] = p;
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

void ReadCommissionDetails(const Json::Value& rows, CommissionDetails& details) {
    if (!rows.isArray()) {
        return;
    }
    for (const Json::Value& row : rows) {
        // Rows shorter than four elements name nothing and are skipped.
        if (!row.isArray() || row.size() < 4) {
            continue;
        }
        const Json::ArrayIndex n = row.size();
        const int kind = DealKindOf(JsonRead::String(row[n - 3]));
        if (kind < 0) {
            continue;
        }
        CommissionUnits& units = details[JsonRead::String(row[n - 4])];
        ApplyCommissionValue(row[n - 2], units, COMMISSION_COLUMN_TURNOVER, kind);
        ApplyCommissionValue(row[n - 1], units, COMMISSION_COLUMN_PER_LOT, kind);
    }
}

void ReadMarginDetails(const Json::Value& rows, MarginDetails& details) {
    if (!rows.isArray()) {
        return;
    }
    for (const Json::Value& row : rows) {
        if (!row.isArray()) {
            continue;
        }
        const std::string product = JsonRead::String(JsonRead::At(row, 0));
        const int side = JsonRead::Int(JsonRead::At(row, 1)) == 0 ? 0 : 1;
        RefPtr<MarginUnit>& unit = details[product];
        if (!unit) {
            unit = new MarginUnit;
        }
        for (int item = 0; item < kMarginItems; ++item) {
            const Json::Value& months = JsonRead::At(row, static_cast<Json::ArrayIndex>(2 + item));
            for (int j = 0; j < kMonths; ++j) {
                const Json::Value& value = JsonRead::At(months, static_cast<Json::ArrayIndex>(j));
                if (IsJsonNumber(value)) {
                    unit->Values[item][side][j] = JsonRead::Double(value);
                }
            }
        }
    }
}

void ReadCommissionTemplates(const Json::Value& list,
                             qvTrader::CommissionTmplMap& templates,
                             qvTrader::CommissionTmplMap& pending) {
    ReadTemplates<CommissionTmpl>(list, templates, pending, false, ReadCommissionDetails);
}

void ReadMarginTemplates(const Json::Value& list,
                         qvTrader::MarginTmplMap& templates,
                         qvTrader::MarginTmplMap& pending) {
    ReadTemplates<MarginTmpl>(list, templates, pending, true, ReadMarginDetails);
}

}  // namespace qvtrader
