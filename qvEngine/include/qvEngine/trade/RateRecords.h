// Commission and margin rate tables, the users' rate records and the currency-rate result. The
// trader node keeps them; the trading library reads them for its fee estimates.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "qvEngine/RefObj.h"
#include "qvEngine/session/FeedbackParam.h"

// A rate that no table gave. Tested with IsRateUnset, never with ==.
inline constexpr double RATE_UNSET = -100000000.0;

inline bool IsRateUnset(double value) {
    return value > -100000000.0001 && value < -99999999.9999;
}

// The two columns of a product's commission rates.
enum ECommissionColumn : int {
    COMMISSION_COLUMN_TURNOVER = 0,  // rate on the turnover (multiplier x price x volume)
    COMMISSION_COLUMN_PER_LOT = 1,   // amount per lot, in hundredths of the currency unit
};

// Kinds of deal: the first index of the rate tables.
enum EDealKind : int {
    DEAL_ENTRY_BULL = 0,
    DEAL_ENTRY_BEAR = 1,
    DEAL_EXIT_BULL = 2,
    DEAL_EXIT_BEAR = 3,
    DEAL_EXIT_PRE_BULL = 4,
    DEAL_EXIT_PRE_BEAR = 5,
};
inline constexpr int kDealKinds = 6;
inline constexpr int kMonths = 12;

// One column of a product's commission rates, by kind of deal and contract month (index 0 is
// month 1). A new unit holds RATE_UNSET everywhere.
struct CommissionUnit : public qvEngine::RefObj {
    int Column = COMMISSION_COLUMN_TURNOVER;
    double Values[kDealKinds][kMonths];

    CommissionUnit();
    ~CommissionUnit() override;
};

using CommissionUnits = std::vector<qvEngine::RefPtr<CommissionUnit>>;

// The first unit of the column, or null.
CommissionUnit* FindCommissionUnit(const CommissionUnits& units, int column);
// The first unit of the column; a new one is appended when there is none.
CommissionUnit* FindOrAddCommissionUnit(CommissionUnits& units, int column);

// A commission template, also the holder of a user's effective rates (Details only).
struct CommissionTmpl : public qvEngine::RefObj {
    int Id = 0;
    int Uid = -1;
    int AutoMerge = 0;
    int Immutable = 0;
    std::string Name;
    std::string Desc;
    std::map<std::string, CommissionUnits> Details;  // by product code

    CommissionTmpl();
    ~CommissionTmpl() override;
};

// Margin rates of one product: by item, side and month. Item 0 is the rate on the contract value,
// item 1 the amount per lot in hundredths; items 2 to 7 are carried. A new unit holds RATE_UNSET in
// items 0 and 1 and 0 elsewhere.
inline constexpr int kMarginItems = 8;
struct MarginUnit : public qvEngine::RefObj {
    double Values[kMarginItems][2][kMonths];

    MarginUnit();
    ~MarginUnit() override;
};

struct MarginTmpl : public qvEngine::RefObj {
    int Id = 0;
    int Uid = -1;
    int AutoMerge = 0;
    int Immutable = 0;
    std::string Name;
    std::string Desc;
    std::map<std::string, qvEngine::RefPtr<MarginUnit>> Details;  // by product code

    MarginTmpl();
    ~MarginTmpl() override;
};

// A user's templates and effective rates.
template <typename Tmpl>
struct UserRates : public qvEngine::RefObj {
    int TemplateId = -1;
    std::vector<int> IbTemplateIds;
    std::map<int, qvEngine::RefPtr<Tmpl>> Templates;
    std::map<int, qvEngine::RefPtr<Tmpl>> PendingTemplates;
    qvEngine::RefPtr<Tmpl> RateTemplate;  // null until the rate query has answered
};

struct UserCommission : public UserRates<CommissionTmpl> {
    UserCommission();
    ~UserCommission() override;
};

struct UserMargin : public UserRates<MarginTmpl> {
    UserMargin();
    ~UserMargin() override;
};

// Result of the currency-rate query (2201).
struct UsrExRateParam : public FeedbackParam {
    int UserId = 0;
    int BaseCurrency = -1;
    std::map<int, double> Rates;  // by local currency number

    UsrExRateParam();
    ~UsrExRateParam() override;
};
