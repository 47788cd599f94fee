#include "capital/CapitalCalc.h"

#include <cmath>
#include <limits>
#include <set>

#include "hostLib/Currency.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/records/MoneySum.h"
#include "qvTraderImpl.h"

namespace qvtrader {

namespace {

// 2^63: the first double above the int64 range.
constexpr double kTwoPow63 = 9223372036854775808.0;

}  // namespace

void SumPositionMoney(qvEngine::PositionInfos& positions, CurrencySums& sums) {
    qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET);
    const int count = positions.GetCount();
    for (int i = 0; i < count; ++i) {
        qvEngine::SPositionInfo* position = positions.GetAt(i);
        if (position == nullptr) {
            continue;
        }
        const std::string& instrument = position->Pos.InstrumentId;
        const int currency = market != nullptr ? market->GetCurrency(instrument) : -1;
        const int64_t last = market != nullptr ? market->GetLastPrice(instrument) : 0;
        const int64_t gain = position->GrossGain(last);
        const int64_t margin = position->Margin();
        if (margin != 0) {
            position->GainToMargin =
                static_cast<double>(position->GrossGainValue) / static_cast<double>(margin);
        }
        int64_t& sum = sums[currency];
        sum = qvEngine::AddMoney(sum, gain, "持仓盈亏");
    }
}

int64_t RoundBaseTotal(double total) {
    const double v = total > 0.01 ? total + 0.5 : total - 0.5;
    if (std::isnan(v)) {
        qvEngine::CLog::instance()->Error("[Trader ] [折算浮动盈亏无效, 按0计]");
        return 0;
    }
    if (v >= kTwoPow63 || v <= -kTwoPow63) {
        qvEngine::CLog::instance()->Error("[Trader ] [折算浮动盈亏溢出: %g]", total);
        return v > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(v);
}

}  // namespace qvtrader

void qvTraderImpl::CalcUserCapital(int user) {
    auto positions = positions_.find(user);
    if (positions == positions_.end()) {
        return;
    }
    qvtrader::CurrencySums sums;
    qvtrader::SumPositionMoney(positions->second, sums);

    const int base = g_CurrencyServer2Local("BASE");
    if (SCapitalParam* record = FindCapital(user, base)) {
        double total = 0.0;
        for (const auto& [currency, sum] : sums) {
            total += GetExchangeRate(user, currency) * static_cast<double>(sum);
        }
        record->Recalc(qvtrader::RoundBaseTotal(total));
    }

    const auto entry = capitals_.find(user);
    if (entry == capitals_.end()) {
        return;
    }
    for (const auto& [currency, record] : entry->second.Capitals) {
        if (currency == base || !record) {
            continue;
        }
        const auto sum = sums.find(currency);
        record->Recalc(sum != sums.end() ? sum->second : 0);
    }
}
