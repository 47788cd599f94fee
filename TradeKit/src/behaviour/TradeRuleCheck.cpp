#include "behaviour/TradeRuleCheck.h"

#include <optional>

#include "qvEngine/Log.h"
#include "qvEngine/records/PriceMath.h"
#include "qvEngine/records/WinlossStrategy.h"

namespace tradeKit {
namespace {

using qvEngine::RefPtr;
using qvEngine::SSubmitInfo;
using qvEngine::TradeRuleDetail;

constexpr int64_t kStopTypeDiff = 1;  // a fixed leg by price difference

constexpr char kClearText[] = "已启用行为控制,您的清仓行为已受限制！";
constexpr char kReverseText[] = "已启用行为控制,您的反手行为已受限制！";
constexpr char kNoRuleText[] = "已启用行为控制,当前合约未设置行为控制参数,您的下单行为已受限制！";
constexpr char kCloseText[] = "已启用行为控制, 您的平仓行为已受限制！";
constexpr char kConditionalOrderText[] =
    "已启用行为控制, 当前该合约存在未触发的条件单,您的下单行为已受限制！";
constexpr char kOrderText[] = "已启用行为控制, 当前该合约存在未成交的委托单,您的下单行为已受限制！";
constexpr char kPositionText[] = "已启用行为控制, 当前该合约已有持仓,您的下单行为已受限制！";
constexpr char kLegsNeededText[] = "已启用行为控制, 下单时必须携带止盈止损策略！";
constexpr char kDeleteText[] = "已启用行为控制,不允许用户删除策略！";
constexpr char kEditText[] = "已启用行为控制,不允许用户编辑策略！";
constexpr char kConditionCloseText[] = "已启用行为控制, 您的平仓下单行为已受限制！";
constexpr char kConditionLegsText[] = "已启用行为控制, 条件单必须携带止盈止损策略！";
constexpr char kDiffOnlyText[] = "已启用行为控制, 策略只允许用户使用价差方式！";

// The rule's values in price units of the instrument (each limit times the tick).
struct ScaledRule {
    int64_t ProfitLower = 0;
    int64_t ProfitUpper = 0;
    int64_t LossLower = 0;
    int64_t LossUpper = 0;
    int64_t Diff = 0;
    int64_t FixedProfit = 0;
    int64_t FixedLoss = 0;
};

bool Times(int64_t value, int64_t tick, int64_t* out) {
    return !__builtin_mul_overflow(value, tick, out);
}

// The rule in price units; nothing when a product leaves 64 bits or the fixed volume is unusable.
std::optional<ScaledRule> Scale(const TradeRuleDetail& detail, int64_t tick) {
    ScaledRule scaled;
    const bool fits = Times(detail.ProfitLowerLimit, tick, &scaled.ProfitLower) &&
                      Times(detail.ProfitUpperLimit, tick, &scaled.ProfitUpper) &&
                      Times(detail.LossLowerLimit, tick, &scaled.LossLower) &&
                      Times(detail.LossUpperLimit, tick, &scaled.LossUpper) &&
                      Times(detail.Diff, tick, &scaled.Diff) &&
                      Times(detail.FixedProfitLimit, tick, &scaled.FixedProfit) &&
                      Times(detail.FixedLossLimit, tick, &scaled.FixedLoss);
    if (!fits || (detail.FixedVolumeEnabled && detail.FixedVolume < 1)) {
        return std::nullopt;
    }
    return scaled;
}

void LogUnusableRule(const TradeRuleDetail& detail, int64_t tick, const char* why) {
    qvEngine::CLog::instance()->Error(
        "[行为控制] [规则无法使用: %s, 品种 %s, 最小变动价位 %lld, 止盈 %lld~%lld, 止损 %lld~%lld, "
        "差值 %lld, 固定止盈 %lld, 固定止损 %lld, 固定手数 %d(%d)]",
        why, detail.Variety.c_str(), static_cast<long long>(tick),
        static_cast<long long>(detail.ProfitLowerLimit),
        static_cast<long long>(detail.ProfitUpperLimit),
        static_cast<long long>(detail.LossLowerLimit),
        static_cast<long long>(detail.LossUpperLimit), static_cast<long long>(detail.Diff),
        static_cast<long long>(detail.FixedProfitLimit),
        static_cast<long long>(detail.FixedLossLimit), detail.FixedVolume,
        detail.FixedVolumeEnabled ? 1 : 0);
}

bool Refuse(std::string* refusal, const std::string& text) {
    if (refusal != nullptr) {
        *refusal = text;
    }
    return false;
}

bool IsDiffLeg(const WinlossStrategy& leg) {
    return leg.Type == 0 && leg.Mode == kStopTypeDiff;
}

class StopCheck {
public:
    StopCheck(const TradeRuleDetail& detail,
              const ScaledRule& scaled,
              int64_t tick,
              int decimals,
              BehaviourFacts& facts)
        : detail_(detail), scaled_(scaled), tick_(tick), decimals_(decimals), facts_(facts) {}

    bool Run(SSubmitInfo& info, std::string* refusal) {
        const bool strategy = info.Kind == qvEngine::SK_STRATEGY;
        const bool condition = info.Kind == qvEngine::SK_CONDITION;
        if (info.OffsetFlag != qvEngine::OP_OPEN && !strategy && !condition) {
            return true;
        }
        if (info.OffsetFlag == qvEngine::OP_OPEN && (!info.TakeProfit || !info.StopLoss)) {
            return Refuse(refusal, kLegsNeededText);
        }
        if (strategy) {
            if (info.SubKind == 0 || info.SubKind == 1 || info.SubKind == 2 ||
                (!info.TakeProfit && !info.StopLoss)) {
                return Refuse(refusal, kDeleteText);
            }
            if (!detail_.EditEnabled && info.OffsetFlag != qvEngine::OP_OPEN) {
                return Refuse(refusal, kEditText);
            }
            TakeKeptLegs(info);
            if (!info.TakeProfit || !info.StopLoss) {
                return Refuse(refusal, kLegsNeededText);
            }
        } else if (condition) {
            if (info.OffsetFlag == qvEngine::OP_CLOSE) {
                return Refuse(refusal, kConditionCloseText);
            }
            if (!info.TakeProfit || !info.StopLoss) {
                return Refuse(refusal, kConditionLegsText);
            }
        }
        WinlossStrategy& profit = *info.TakeProfit;
        WinlossStrategy& loss = *info.StopLoss;
        if (!IsDiffLeg(profit) || !IsDiffLeg(loss)) {
            return Refuse(refusal, kDiffOnlyText);
        }
        if (detail_.FixedLimitEnabled) {
            profit.Value = scaled_.FixedProfit;
            loss.Value = scaled_.FixedLoss;
            return true;
        }
        return Bounds(profit.Value, loss.Value, refusal);
    }

private:
    // A missing leg of a change of the stop legs is taken (as a copy; the kept leg stays as it is)
    // from those the trader node keeps for the position: the first stands in for the
    // take-profit, the second for the stop-loss.
    void TakeKeptLegs(SSubmitInfo& info) {
        if (info.TakeProfit && info.StopLoss) {
            return;
        }
        RefPtr<WinlossStrategy> keptProfit;
        RefPtr<WinlossStrategy> keptLoss;
        facts_.KeptLegs(info, keptProfit, keptLoss);
        // Copies join the operation and, as its own legs, close at market price.
        if (!info.TakeProfit && keptProfit) {
            info.TakeProfit = new WinlossStrategy(*keptProfit);
            info.TakeProfit->PriceSource.Market();
        }
        if (!info.StopLoss && keptLoss) {
            info.StopLoss = new WinlossStrategy(*keptLoss);
            info.StopLoss->PriceSource.Market();
        }
    }

    bool Bounds(int64_t profit, int64_t loss, std::string* refusal) {
        if (profit < scaled_.ProfitLower || profit > scaled_.ProfitUpper) {
            return Refuse(refusal, "已启用行为控制,您输入的止盈的值必须在" +
                                       Price(scaled_.ProfitLower) + "~" +
                                       Price(scaled_.ProfitUpper) + "范围内！");
        }
        if (loss < scaled_.LossLower || loss > scaled_.LossUpper) {
            return Refuse(refusal, "已启用行为控制,您输入的止损的值必须在" +
                                       Price(scaled_.LossLower) + "~" + Price(scaled_.LossUpper) +
                                       "范围内！");
        }
        int64_t gap = 0;
        if (__builtin_sub_overflow(profit, loss, &gap)) {
            LogUnusableRule(detail_, tick_, "止盈止损之差超出范围");
            return Refuse(refusal, kNoRuleText);
        }
        const int64_t diff = scaled_.Diff;
        const bool above = diff >= 0;
        if (above ? gap >= diff : gap <= diff) {
            return true;
        }
        return Refuse(refusal, std::string("已启用行为控制,您输入的止盈止损的差值必须") +
                                   (above ? "高于" : "低于") + Price(diff));
    }

    std::string Price(int64_t value) const { return qvEngine::FormatPrice(decimals_, value); }

    const TradeRuleDetail& detail_;
    const ScaledRule& scaled_;
    int64_t tick_;
    int decimals_;
    BehaviourFacts& facts_;
};

}  // namespace

BehaviourFacts::~BehaviourFacts() = default;

bool CheckByTradeRule(const qvEngine::TradeRule& rule,
                      SSubmitInfo& info,
                      BehaviourFacts& facts,
                      std::string* refusal) {
    if (!rule.Enabled) {
        return true;
    }
    switch (info.OffsetFlag) {
        case qvEngine::OP_CLEAR:
            return Refuse(refusal, kClearText);
        case qvEngine::OP_CANCEL_ALL:
        case qvEngine::OP_CANCEL:
            return true;
        case qvEngine::OP_REVERSE:
            return Refuse(refusal, kReverseText);
        default:
            break;
    }
    const std::string& instrument = info.Pos.InstrumentId;
    const std::string variety = facts.Variety(instrument);
    const auto found = rule.Details.find(variety);
    const TradeRuleDetail* detail = found != rule.Details.end() ? &found->second : nullptr;
    if (detail == nullptr) {
        return Refuse(refusal, kNoRuleText);
    }
    const int64_t tick = facts.Tick(instrument);
    const std::optional<ScaledRule> scaled = Scale(*detail, tick);
    if (!scaled) {
        LogUnusableRule(*detail, tick, "数值超出范围");
        return Refuse(refusal, kNoRuleText);
    }
    if (detail->FixedVolumeEnabled) {
        // The lots not yet filled follow the lots ordered of an order that is not sent yet.
        if (info.VolRemain == info.VolTotalOriginal) {
            info.VolRemain = detail->FixedVolume;
        }
        info.VolTotalOriginal = detail->FixedVolume;
    }
    // Under behaviour control the legs close at market price.
    for (WinlossStrategy* leg : {info.TakeProfit.get(), info.StopLoss.get()}) {
        if (leg != nullptr) {
            leg->PriceSource.Market();
        }
    }
    if (info.OffsetFlag == qvEngine::OP_CLOSE) {
        return Refuse(refusal, kCloseText);
    }
    // Prices in the texts carry the variety's decimals (none when it is not known).
    const int decimals = facts.Decimals(variety);
    StopCheck stops(*detail, *scaled, tick, decimals < 0 ? 0 : decimals, facts);
    const bool changeOnly = info.Kind == qvEngine::SK_STRATEGY ||
                            (info.Kind == qvEngine::SK_CONDITION && info.SubKind != 0);
    if (!changeOnly) {
        const int user = info.Initiator;
        if (facts.HasConditionalOrder(user, instrument)) {
            return Refuse(refusal, kConditionalOrderText);
        }
        if (facts.HasOrder(user, instrument)) {
            return Refuse(refusal, kOrderText);
        }
        if (facts.HasPosition(user, instrument)) {
            return Refuse(refusal, kPositionText);
        }
    }
    return stops.Run(info, refusal);
}

void RecordStops(qvEngine::TradeRule& rule, const SSubmitInfo& info, BehaviourFacts& facts) {
    if (!rule.Enabled || !info.TakeProfit || !info.StopLoss ||
        rule.Details.count(facts.Variety(info.Pos.InstrumentId)) == 0) {
        return;
    }
    rule.Stops[info.Pos.InstrumentId] =
        qvEngine::TradeRuleStops{info.TakeProfit->Value, info.StopLoss->Value};
}

}  // namespace tradeKit
