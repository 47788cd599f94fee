#include "fees/TemplateCopy.h"

#include <algorithm>

namespace qvtrader {

using qvEngine::RefPtr;

CommissionDetails CopyCommissionDetails(const CommissionDetails& source) {
    CommissionDetails copy;
    for (const auto& [product, units] : source) {
        CommissionUnits& copied = copy[product];
        for (const RefPtr<CommissionUnit>& unit : units) {
            if (!unit) {
                continue;
            }
            RefPtr<CommissionUnit> fresh = new CommissionUnit;
            fresh->Column = unit->Column;
            std::copy(&unit->Values[0][0], &unit->Values[0][0] + kDealKinds * kMonths,
                      &fresh->Values[0][0]);
            copied.push_back(fresh);
        }
    }
    return copy;
}

MarginDetails CopyMarginDetails(const MarginDetails& source) {
    MarginDetails copy;
    for (const auto& [product, unit] : source) {
        RefPtr<MarginUnit> fresh = new MarginUnit;
        if (unit) {
            std::copy(&unit->Values[0][0][0], &unit->Values[0][0][0] + kMarginItems * 2 * kMonths,
                      &fresh->Values[0][0][0]);
        }
        copy[product] = fresh;
    }
    return copy;
}

namespace {

template <typename Tmpl>
void CopyFields(Tmpl& target, const Tmpl& source) {
    target.Id = source.Id;
    target.Uid = source.Uid;
    target.Immutable = source.Immutable;
    target.AutoMerge = source.AutoMerge;
    target.Name = source.Name;
    target.Desc = source.Desc;
}

}  // namespace

void CopyCommissionTmpl(CommissionTmpl& target, const CommissionTmpl& source) {
    CopyFields(target, source);
    target.Details = CopyCommissionDetails(source.Details);
}

void CopyMarginTmpl(MarginTmpl& target, const MarginTmpl& source) {
    CopyFields(target, source);
    target.Details = CopyMarginDetails(source.Details);
}

}  // namespace qvtrader
