#include "strategies/SysStrategyTexts.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "data/LoggedInUser.h"
#include "orders/OrderDesk.h"
#include "qvEngine/records/PriceMath.h"
#include "qvEngine/records/SPositionInfo.h"
#include "qvEngine/trade/CapitalRecords.h"
#include "qvStrategy/StrategyInfo.h"
#include "qvStrategy/StrategyTexts.h"
#include "qvTime/TimeWrap.h"

namespace tradeKit {

namespace {

enum EValueClass { kTimeValue = 0, kPriceValue = 1, kMoneyValue = 2, kOtherValue = 3 };

constexpr int kBaseCurrency = 0;

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[64];
    std::snprintf(text, sizeof(text), format, args...);
    return text;
}

// |value|, the lowest value read as the highest (a server may send anything).
int64_t Magnitude(int64_t value) {
    return value >= 0 ? value : value == INT64_MIN ? INT64_MAX : -value;
}

// a - b, held at the int64 limits.
int64_t Difference(int64_t a, int64_t b) {
    int64_t difference;
    if (__builtin_sub_overflow(a, b, &difference)) {
        return b < 0 ? INT64_MAX : INT64_MIN;
    }
    return difference;
}

std::string Money(int64_t hundredths) {
    return qvEngine::MoneyText(hundredths);
}

std::string Price(const std::string& code, int64_t value) {
    return qvEngine::FormatPrice(TheOrderDesk().PriceDotCount(code), value);
}

SCapitalParam* Capital() {
    OrderDesk& desk = TheOrderDesk();
    return desk.FindCapital(desk.InvestorId(), kBaseCurrency);
}

qvEngine::SPositionInfo* PositionOf(const qvEngine::SPos& pos) {
    OrderDesk& desk = TheOrderDesk();
    return desk.FindPositionInfo(desk.InvestorId(), pos);
}

void StopLossTexts(const qvEngine::SStrategyInfo& s,
                   const qvEngine::WinLoseParam& param,
                   SysStrategy& out) {
    out.ValueClass = kPriceValue;
    qvEngine::SPositionInfo* position = PositionOf(param.Pos);
    if (position == nullptr) {
        return;
    }
    const std::string& code = param.Pos.InstrumentId;
    const int64_t gain = position->GrossGainValue;
    out.CurrentText = Money(data::AddMoney(position->GrossCost(), gain, "止损市值"));
    // The floating gain per lot and unit of the multiple; a multiple or a volume of 0 leaves the
    // distance unknown.
    const int64_t divisor =
        static_cast<int64_t>(TheOrderDesk().ExchangeUnit(code)) * position->Volume();
    if (divisor > 0) {
        out.ExtraText = Price(code, data::AddMoney(param.Value, gain / divisor, "止损距离"));
    }
    out.Reached = s.Enable == 0 ? 1 : 0;
}

void TraceTexts(const qvEngine::SStrategyInfo& s,
                const qvEngine::TraceParam& param,
                SysStrategy& out) {
    out.ValueClass = kPriceValue;
    if (PositionOf(param.Pos) == nullptr) {
        return;
    }
    const std::string& code = param.Pos.InstrumentId;
    const int64_t last = TheOrderDesk().LastPrice(code);
    out.CurrentText = Price(code, last);
    if (s.Type == qvEngine::ST_TRACE_STOP_LOSS || param.PullbackEnabled != 0) {
        const int64_t pullback = Magnitude(param.PullbackPoint);
        if (param.Pos.Direction == qvEngine::TD_BUY) {
            const int64_t trigger = data::AddMoney(param.PeakPrice, -pullback, "跟踪触发价");
            out.ExtraText = Price(code, Difference(last, trigger));
        } else {
            const int64_t trigger = data::AddMoney(param.PeakPrice, pullback, "跟踪触发价");
            out.ExtraText = Price(code, Difference(trigger, last));
        }
    }
    out.Reached = s.Enable == 0 ? 1 : 0;
}

// The parameter record of the kind's class, or null.
template <typename Param>
const Param* ParamAs(const qvEngine::SStrategyInfo& s) {
    return dynamic_cast<const Param*>(s.Param.get());
}

}  // namespace

void TimeStrategyTexts(uint32_t now, uint32_t target, SysStrategy& out) {
    const uint32_t hour = now / 3600;
    const uint32_t minute = now / 60 % 60;
    if (now >= target) {
        out.Reached = 1;
        out.CurrentText = Format("%u:%u", hour, minute);
        out.ExtraText = "0时:0分:0秒";
        return;
    }
    const uint32_t left = target - now;
    out.Reached = 0;
    out.CurrentText = Format("%02u:%02u", hour, minute);
    out.ExtraText = Format("%u时%u分%u秒", left / 3600, left / 60 % 60, left % 60);
}

SysStrategy RenderSysStrategy(int id, const qvEngine::SStrategyInfo* info) {
    SysStrategy out;
    out.StrategyId = id;
    out.AlertCapable = 0;
    out.Reached = 1;
    out.ValueClass = kOtherValue;
    if (info == nullptr || info->UsrDef != 0) {
        return out;
    }
    const qvEngine::SStrategyInfo& s = *info;
    out.TypeName = qvEngine::StrategyTypeName(s.Type);
    auto describe = [&out](const qvEngine::StrategyParam& param) {
        out.SetText = param.Description(" ");
    };
    switch (s.Type) {
        case qvEngine::ST_TIME:
            if (const auto* param = ParamAs<qvEngine::TimeStrategyParam>(s)) {
                out.ValueClass = kTimeValue;
                const int64_t wall = TimeWrap::Beijin2Gmt(TheOrderDesk().ServerTime());
                TimeStrategyTexts(static_cast<uint32_t>(wall % 86400), param->Seconds, out);
                describe(*param);
            }
            break;
        case qvEngine::ST_STOP_LOSS:
            if (const auto* param = ParamAs<qvEngine::WinLoseParam>(s)) {
                describe(*param);
                StopLossTexts(s, *param, out);
            }
            break;
        case qvEngine::ST_DAILY_FIXED_EQUITY:
            if (const auto* param = ParamAs<qvEngine::EquityLoseParam>(s)) {
                out.ValueClass = kMoneyValue;
                out.Reached = 0;
                if (const SCapitalParam* capital = Capital()) {
                    out.CurrentText = Money(capital->Equity);
                }
                describe(*param);
            }
            break;
        case qvEngine::ST_EQUITY:
            if (const auto* param = ParamAs<qvEngine::EquityTotalParam>(s)) {
                out.ValueClass = kMoneyValue;
                out.Reached = 0;
                describe(*param);
                if (const SCapitalParam* capital = Capital()) {
                    const double initial = static_cast<double>(capital->InitCapital);
                    const double floor = initial - param->LoseRate * initial;
                    const double distance = static_cast<double>(capital->Equity) - floor;
                    out.CurrentText = Money(capital->Equity);
                    // A rate from the server so large that the distance leaves the 64-bit range
                    // shows none (converting it would be undefined).
                    if (std::isfinite(distance) && std::fabs(distance) < 9.2e18) {
                        out.ExtraText = Money(static_cast<int64_t>(distance));
                    }
                }
            }
            break;
        case qvEngine::ST_TRACE_STOP_WIN:
        case qvEngine::ST_TRACE_STOP_LOSS:
            if (const auto* param = ParamAs<qvEngine::TraceParam>(s)) {
                describe(*param);
                TraceTexts(s, *param, out);
            }
            break;
        case qvEngine::ST_POSITION_STOP_LOSS:
        case qvEngine::ST_SYS_TRACE_STOP_WIN:
        case qvEngine::ST_SYS_TRACE_STOP_LOSS:
            out.AlertCapable = 1;
            out.Reached = 0;
            if (s.Param) {
                describe(*s.Param);
            }
            break;
        case qvEngine::ST_ABS_EQUITY:
            if (const auto* param = ParamAs<qvEngine::AbsEquityParam>(s)) {
                out.ValueClass = kMoneyValue;
                out.Reached = 0;
                describe(*param);
                if (const SCapitalParam* capital = Capital()) {
                    out.CurrentText = Money(capital->Equity);
                    out.ExtraText = Money(
                        data::AddMoney(capital->Equity, -Magnitude(param->MinFunds), "剩余资金"));
                }
            }
            break;
        default:
            break;
    }
    return out;
}

}  // namespace tradeKit
