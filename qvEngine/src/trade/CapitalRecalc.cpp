// The totals and ratios of a capital record that follow from its floating profit.
#include "qvEngine/records/MoneySum.h"
#include "qvEngine/trade/CapitalRecords.h"

void SCapitalParam::Recalc(int64_t floatProfit) {
    using qvEngine::AddMoney;
    FloatProfit = floatProfit;
    Equity = AddMoney(AddMoney(AddMoney(FrozenCapital, ExpendableFund, "权益"), Margin, "权益"),
                      floatProfit, "权益");
    RiskRatio = Equity == 0 ? 0.0 : static_cast<double>(Margin) / static_cast<double>(Equity);
    TodayProfit = AddMoney(CloseProfit, floatProfit, "当日盈亏");
    TodayProfitRate = InitCapital == 0
                          ? 0.0
                          : static_cast<double>(TodayProfit) / static_cast<double>(InitCapital);
}
