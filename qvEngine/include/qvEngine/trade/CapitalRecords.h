// Capital records: one account's capital in one currency, and one capital movement. Money is a
// signed 64-bit count of hundredths of the currency unit.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qvEngine/RefObj.h"

struct SCapitalParam : public qvEngine::RefObj {
    int Spare = 0;
    int64_t ExpendableFund = 0;  // "expendable_fund"
    int64_t InitCapital = 0;     // "current_init_capital"
    int64_t TotalCapital = 0;    // "total_capital"
    // "total_capital" on receipt; recomputed as frozen + expendable + margin + floating profit.
    int64_t Equity = 0;
    int64_t MaintainMargin = 0;  // "mntn_mrgn"
    int64_t FrozenCapital = 0;   // "frozen_capital"
    int64_t Margin = 0;          // "margin"
    int64_t Commission = 0;      // "commission"
    int64_t Spare2 = 0;
    int64_t FloatProfit = 0;      // recomputed from the positions
    int64_t CloseProfit = 0;      // "win_by_exit"
    int64_t SettledProfit = 0;    // "settled_pl"
    double ExpendableRate = 0;    // "expendable_rate"
    double EntryRate = 0;         // "entry_rate"
    double LastPositionRate = 0;  // "last_position_rate"
    double TodayProfitRate = 0;   // (FloatProfit + CloseProfit) / InitCapital
    double RiskRatio = 0;         // Margin / Equity
    int64_t TodayProfit = 0;      // FloatProfit + CloseProfit
    int Currency = -1;            // local number of CurrencyText
    std::string CurrencyText;     // "currency"
    int RouteTo = -1;             // "route_to"
    int RestrictedUid = 0;        // "restricted_uid"
    std::vector<std::pair<std::string, std::string>> Entries;
    std::string Status;           // "status"
    int64_t CreditLimit = 0;      // "credit_limit"
    int64_t AvailableCredit = 0;  // "available_credit"

    SCapitalParam();
    SCapitalParam(const SCapitalParam&);
    SCapitalParam& operator=(const SCapitalParam&);
    ~SCapitalParam() override;

    // Sets FloatProfit and recomputes Equity (frozen + expendable + margin + floating profit),
    // RiskRatio (margin / equity), TodayProfit (closed + floating profit) and TodayProfitRate
    // (today's profit / initial capital); a ratio whose divisor is 0 is 0. Sums saturate.
    void Recalc(int64_t floatProfit);
};

// One capital movement (deposit, withdrawal ...).
struct SCapChanges : public qvEngine::RefObj {
    unsigned ChangeId = 0;
    int UserId = 0;
    int Currency = 0;    // local currency number
    int64_t Amount = 0;  // negative for a withdrawal
    unsigned Aid = 0;    // movement id
    unsigned OccurredAt = 0;
    std::string Comment;

    SCapChanges();
    ~SCapChanges() override;
};
