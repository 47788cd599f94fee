// The order ticket's helpers: the most lots that can be opened or closed, and the limit price
// rounded to the instrument's tick.
#include <cmath>
#include <string>

#include "TradeKit/OrderEntry.h"
#include "hostLib/Currency.h"
#include "orders/EntryFrame.h"
#include "orders/OrderDesk.h"
#include "qvEngine/records/SPositionInfo.h"
#include "qvEngine/trade/CapitalRecords.h"

namespace tradeKit {

namespace {

constexpr double kEpsilon = 0.0001;

// An amount in price units scaled to hundredths, for a price with `dots` decimals.
double ToHundredths(double value, int dots) {
    if (dots < 0) {
        return 0.0;
    }
    if (dots > 2) {
        return value * std::pow(0.1, dots - 2);
    }
    return value * std::pow(10.0, 2 - dots);
}

// Market facts are asked under the lower-case code first (as the order ticket has always done),
// then under the code as given: the market node keeps the servers' spelling.
template <typename Ask>
auto AskEitherCase(const std::string& code, Ask ask) {
    const auto lower = ask(Lower(code));
    return lower != 0 || Lower(code) == code ? lower : ask(code);
}

int CloseVolume(const qvEngine::SPos& pos) {
    OrderDesk& desk = TheOrderDesk();
    const qvEngine::SPositionInfo* position = desk.FindPositionInfo(desk.InvestorId(), pos);
    if (position == nullptr) {
        return 0;
    }
    return static_cast<int>(position->Volume()) - position->FrozenVolume;
}

}  // namespace

int GetMaxOpenVolume(const std::string& instrument, int side, int64_t price) {
    OrderDesk& desk = TheOrderDesk();
    const int investor = desk.InvestorId();
    const int currency =
        AskEitherCase(instrument, [&](const std::string& c) { return desk.Currency(c); });
    const SCapitalParam* capital = desk.FindCapital(investor, g_CurrencyServer2Local("BASE"));
    if (capital == nullptr) {
        return 0;
    }
    const double rate = desk.ExchangeRate(investor, currency);
    if (!std::isfinite(rate) || rate <= 0.0) {
        return 0;
    }
    const double funds =
        static_cast<double>(capital->ExpendableFund + capital->FloatProfit + capital->CreditLimit) /
        rate;
    std::pair<double, double> margin =
        desk.MarginRate(investor, Lower(instrument), side == 0 ? 1 : 0);
    const int unit =
        AskEitherCase(instrument, [&](const std::string& c) { return desk.ExchangeUnit(c); });
    const int dots =
        AskEitherCase(instrument, [&](const std::string& c) { return desk.PriceDotCount(c); });
    const double ratioMargin =
        ToHundredths(static_cast<double>(unit) * static_cast<double>(price) * margin.second, dots);
    const double perLot = margin.first + ratioMargin;
    if (!(perLot > kEpsilon) || !(funds > kEpsilon)) {
        return 0;
    }
    const double lots = funds / perLot;
    return lots >= 2147483647.0 ? 2147483647 : static_cast<int>(lots);
}

int GetMaxCloseVolume(const PositionKey& key) {
    return CloseVolume(
        qvEngine::SPos(key.InstrumentId, key.IsSell == 0 ? qvEngine::TD_BUY : qvEngine::TD_SELL,
                       key.IsYesterday != 0 ? 1 : 0,
                       key.IsHedge != 0 ? qvEngine::AIM_HEDGE : qvEngine::AIM_SPECULATION));
}

int GetMaxCloseVolume(const std::string& instrument, int isSell, int isYesterday, int isHedge) {
    const int direction = isSell == 0 ? qvEngine::TD_BUY : qvEngine::TD_SELL;
    const int aim = isHedge == 1 ? qvEngine::AIM_HEDGE : qvEngine::AIM_SPECULATION;
    const int yesterday = isYesterday == 1 ? 1 : 0;
    return AskEitherCase(instrument, [&](const std::string& c) {
        return CloseVolume(qvEngine::SPos(c, direction, yesterday, aim));
    });
}

int CheckLimitPrice(const std::string& instrument, int64_t& price) {
    const int64_t tick = TheOrderDesk().MinPriceUnit(instrument);
    if (tick <= 0) {
        const std::string text =
            "无法获取合约 " + Upper(instrument) + " 的最小变动价位，请检查该合约是否存在";
        PushErrorPrompt(text.c_str());
        return 0;
    }
    if (price <= 0) {
        PushErrorPrompt("报价小于零");
        return 0;
    }
    price -= price % tick;
    return 1;
}

}  // namespace tradeKit
