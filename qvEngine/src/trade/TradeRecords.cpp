// Out-of-line members of the trading module's shared records (their type information lives once,
// in this library).
#include "qvEngine/trade/CapitalRecords.h"
#include "qvEngine/trade/RateRecords.h"
#include "qvEngine/trade/SettlementRecords.h"
#include "qvEngine/trade/TraderTypes.h"

CapitalEntry::CapitalEntry() = default;
CapitalEntry::CapitalEntry(const CapitalEntry&) = default;
CapitalEntry& CapitalEntry::operator=(const CapitalEntry&) = default;
CapitalEntry::~CapitalEntry() = default;

CommissionOperate::CommissionOperate() = default;
CommissionOperate::~CommissionOperate() = default;
MarginOperate::MarginOperate() = default;
MarginOperate::~MarginOperate() = default;

SCapitalParam::SCapitalParam() = default;
SCapitalParam::SCapitalParam(const SCapitalParam&) = default;
SCapitalParam& SCapitalParam::operator=(const SCapitalParam&) = default;
SCapitalParam::~SCapitalParam() = default;
SCapChanges::SCapChanges() = default;
SCapChanges::~SCapChanges() = default;

SettlementTrade::SettlementTrade() = default;
SettlementTrade::~SettlementTrade() = default;
SettlementPosition::SettlementPosition() = default;
SettlementPosition::~SettlementPosition() = default;
SCurrencyDetail::SCurrencyDetail() = default;
SCurrencyDetail::~SCurrencyDetail() = default;
SCreditChanges::SCreditChanges() = default;
SCreditChanges::~SCreditChanges() = default;
SettlementList::SettlementList() = default;
SettlementList::SettlementList(const SettlementList&) = default;
SettlementList& SettlementList::operator=(const SettlementList&) = default;
SettlementList::~SettlementList() = default;

CommissionUnit::CommissionUnit() {
    for (auto& kind : Values) {
        for (double& value : kind) {
            value = RATE_UNSET;
        }
    }
}
CommissionUnit::~CommissionUnit() = default;

CommissionUnit* FindCommissionUnit(const CommissionUnits& units, int column) {
    for (const qvEngine::RefPtr<CommissionUnit>& unit : units) {
        if (unit && unit->Column == column) {
            return unit.get();
        }
    }
    return nullptr;
}

CommissionUnit* FindOrAddCommissionUnit(CommissionUnits& units, int column) {
    if (CommissionUnit* unit = FindCommissionUnit(units, column)) {
        return unit;
    }
    qvEngine::RefPtr<CommissionUnit> unit = new CommissionUnit;
    unit->Column = column;
    units.push_back(unit);
    return unit.get();
}

CommissionTmpl::CommissionTmpl() = default;
CommissionTmpl::~CommissionTmpl() = default;

MarginUnit::MarginUnit() {
    for (int item = 0; item < kMarginItems; ++item) {
        for (auto& side : Values[item]) {
            for (double& value : side) {
                value = item < 2 ? RATE_UNSET : 0.0;
            }
        }
    }
}
MarginUnit::~MarginUnit() = default;

MarginTmpl::MarginTmpl() = default;
MarginTmpl::~MarginTmpl() = default;
UserCommission::UserCommission() = default;
UserCommission::~UserCommission() = default;
UserMargin::UserMargin() = default;
UserMargin::~UserMargin() = default;

UsrExRateParam::UsrExRateParam() : FeedbackParam(2201, 0, std::string()) {}
UsrExRateParam::~UsrExRateParam() = default;
