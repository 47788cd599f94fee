// The capital figures of the logged-in user, one currency at a time.
#include <limits>

#include "TradeKit/TradeData.h"
#include "data/LoggedInUser.h"

namespace tradeKit {

namespace {

template <typename Read>
int64_t CapitalField(int currency, Read read) {
    const SCapitalParam* capital = data::FindUserCapital(currency);
    return capital != nullptr ? read(*capital) : 0;
}

int64_t TodayWinOf(const SCapitalParam& c) {
    return data::AddMoney(data::AddMoney(c.FloatProfit, c.CloseProfit, "GetTodayWin"),
                          c.Commission == std::numeric_limits<int64_t>::min()
                              ? std::numeric_limits<int64_t>::max()
                              : -c.Commission,
                          "GetTodayWin");
}

}  // namespace

int64_t GetInitCap(int currency) {
    return CapitalField(currency, [](const SCapitalParam& c) { return c.InitCapital; });
}
int64_t GetEquity(int currency) {
    return CapitalField(currency, [](const SCapitalParam& c) { return c.Equity; });
}
int64_t GetMaintainMargin(int currency) {
    return CapitalField(currency, [](const SCapitalParam& c) { return c.MaintainMargin; });
}
int64_t GetExpendableCap(int currency) {
    return CapitalField(currency, [](const SCapitalParam& c) {
        return data::AddMoney(c.ExpendableFund, c.FloatProfit, "GetExpendableCap");
    });
}
int64_t GetMargin(int currency) {
    return CapitalField(currency, [](const SCapitalParam& c) { return c.Margin; });
}
int64_t GetFrozenCap(int currency) {
    return CapitalField(currency, [](const SCapitalParam& c) { return c.FrozenCapital; });
}
int64_t GetCloseWinCap(int currency) {
    return CapitalField(currency, [](const SCapitalParam& c) { return c.CloseProfit; });
}
int64_t GetCommissionFee(int currency) {
    return CapitalField(currency, [](const SCapitalParam& c) { return c.Commission; });
}
int64_t GetFloatWinCap(int currency) {
    return CapitalField(currency, [](const SCapitalParam& c) { return c.FloatProfit; });
}
int64_t GetTodayWin(int currency) {
    return CapitalField(currency, TodayWinOf);
}
int64_t GetSettleWinCap(int currency) {
    return CapitalField(currency, [](const SCapitalParam& c) { return c.SettledProfit; });
}
float GetTodayWinRate(int currency) {
    const SCapitalParam* capital = data::FindUserCapital(currency);
    if (capital == nullptr || capital->InitCapital == 0) {
        return 0.0f;
    }
    return static_cast<float>(TodayWinOf(*capital)) / static_cast<float>(capital->InitCapital);
}
int64_t GetTotalCreditQuota(int currency) {
    return CapitalField(currency, [](const SCapitalParam& c) { return c.CreditLimit; });
}
int64_t GetExpCreditQuota(int currency) {
    return CapitalField(currency, [](const SCapitalParam& c) {
        return data::AddMoney(c.CreditLimit, c.Equity, "GetExpCreditQuota");
    });
}

}  // namespace tradeKit
