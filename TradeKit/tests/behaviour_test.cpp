// Behaviour control on the rules as they stand: every case of the check as one table of
// operations (what passes, what is refused with which text, what leaves changed), and the stops
// recorded for what passed.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <string>

#include "behaviour/TradeRuleCheck.h"
#include "qvEngine/records/WinlossStrategy.h"

namespace tradeKit {
namespace {

using qvEngine::RefPtr;
using qvEngine::SSubmitInfo;

constexpr int kUser = 7;

class FakeFacts : public BehaviourFacts {
public:
    std::string Variety(const std::string& instrument) override {
        return instrument.substr(0, instrument.find_first_of("0123456789"));
    }
    int64_t Tick(const std::string&) override { return 2; }
    int Decimals(const std::string& variety) override { return variety == "ag" ? 1 : 0; }
    bool HasConditionalOrder(int user, const std::string& id) override {
        return user == kUser && conditional.count(id) > 0;
    }
    bool HasOrder(int user, const std::string& id) override {
        return user == kUser && orders.count(id) > 0;
    }
    bool HasPosition(int user, const std::string& id) override {
        return user == kUser && positions.count(id) > 0;
    }
    void KeptLegs(const SSubmitInfo&,
                  RefPtr<WinlossStrategy>& takeProfit,
                  RefPtr<WinlossStrategy>& stopLoss) override {
        takeProfit = keptProfit;
        stopLoss = keptLoss;
    }

    std::set<std::string> conditional{"rb2509"};
    std::set<std::string> orders{"rb2510"};
    std::set<std::string> positions{"rb2511"};
    RefPtr<WinlossStrategy> keptProfit;
    RefPtr<WinlossStrategy> keptLoss;
};

RefPtr<WinlossStrategy> Leg(int64_t value, int64_t mode = 1, int type = 0) {
    RefPtr<WinlossStrategy> leg(new WinlossStrategy);
    leg->Type = type;
    leg->Mode = mode;
    leg->Value = value;
    leg->PriceSource.SetValue(qvEngine::PK_LIMIT, 3500);
    return leg;
}

// rb: take-profit 10..50, stop-loss 5..20, difference 0 (times the tick 2: 20..100, 10..40, 0).
qvEngine::TradeRule Rules() {
    qvEngine::TradeRule rule;
    rule.Enabled = true;
    qvEngine::TradeRuleDetail& rb = rule.Details["rb"];
    rb = {"rb", 50, 10, 20, 5, 0, 7, 4, 3, false, false, false, false};
    rule.Details["ag"] = rb;
    rule.Details["ag"].Variety = "ag";
    rule.Details["ag"].Diff = -3;
    rule.Details["fl"] = {"fl", 50, 10, 20, 5, 0, 7, 4, 3, false, true, false, true};
    rule.Details["ed"] = {"ed", 50, 10, 20, 5, 0, 7, 4, 3, false, false, true, false};
    rule.Details["ov"] = {"ov", INT64_MAX, 10, 20, 5, 0, 7, 4, 3, false, false, false, false};
    rule.Details["fv"] = {"fv", 50, 10, 20, 5, 0, 7, 4, 0, false, false, false, true};
    const int64_t wide = INT64_MAX / 2;
    rule.Details["wd"] = {"wd", wide, -wide, wide, -wide, 0, 0, 0, 0, false, false, false, false};
    return rule;
}

struct Case {
    const char* name;
    std::function<void(SSubmitInfo&, FakeFacts&, qvEngine::TradeRule&)> setup;
    const char* refusal;  // nullptr: passes
    std::function<void(const SSubmitInfo&)> after = nullptr;
};

// An open order of 5 lots on rb2501 with take-profit 40 and stop-loss 12 (both by difference).
RefPtr<SSubmitInfo> OpenOrder() {
    RefPtr<SSubmitInfo> info(new SSubmitInfo);
    info->Initiator = kUser;
    info->Pos.InstrumentId = "rb2501";
    info->OffsetFlag = qvEngine::OP_OPEN;
    info->VolTotalOriginal = 5;
    info->VolRemain = 5;
    info->TakeProfit = Leg(40);
    info->StopLoss = Leg(12);
    return info;
}

void On(SSubmitInfo& info, const char* instrument) {
    info.Pos.InstrumentId = instrument;
}

void Legs(SSubmitInfo& info, int64_t profit, int64_t loss) {
    info.TakeProfit = Leg(profit);
    info.StopLoss = Leg(loss);
}

TEST(BehaviourControlTest, EveryRuleOfTheCheck) {
    using I = SSubmitInfo;
    using F = FakeFacts;
    using R = qvEngine::TradeRule;
    auto unchanged = [](const I& info) {
        EXPECT_EQ(info.VolTotalOriginal, 5);
        EXPECT_EQ(info.TakeProfit->PriceSource.Kind, qvEngine::PK_LIMIT);
    };
    auto legs = [](int64_t profit, int64_t loss) {
        return [=](const I& info) {
            ASSERT_TRUE(info.TakeProfit && info.StopLoss);
            EXPECT_EQ(info.TakeProfit->Value, profit);
            EXPECT_EQ(info.StopLoss->Value, loss);
            EXPECT_EQ(info.TakeProfit->PriceSource.Kind, qvEngine::PK_MARKET);
            EXPECT_EQ(info.StopLoss->PriceSource.Kind, qvEngine::PK_MARKET);
        };
    };
    const char* noRule = "已启用行为控制,当前合约未设置行为控制参数,您的下单行为已受限制！";
    const char* needLegs = "已启用行为控制, 下单时必须携带止盈止损策略！";
    const Case cases[] = {
        {"rules off: a clear passes unchanged",
         [](I& i, F&, R& r) {
             r.Enabled = false;
             i.OffsetFlag = qvEngine::OP_CLEAR;
         },
         nullptr, unchanged},
        {"rules off: an order without legs on a variety without rule passes",
         [](I& i, F&, R& r) {
             r.Enabled = false;
             On(i, "zz2501");
             i.TakeProfit = nullptr;
         },
         nullptr},
        {"cancel", [](I& i, F&, R&) { i.OffsetFlag = qvEngine::OP_CANCEL; }, nullptr, unchanged},
        {"cancel all",
         [](I& i, F&, R&) {
             i.OffsetFlag = qvEngine::OP_CANCEL_ALL;
             On(i, "zz2501");
         },
         nullptr, unchanged},
        {"clear", [](I& i, F&, R&) { i.OffsetFlag = qvEngine::OP_CLEAR; },
         "已启用行为控制,您的清仓行为已受限制！"},
        {"reverse", [](I& i, F&, R&) { i.OffsetFlag = qvEngine::OP_REVERSE; },
         "已启用行为控制,您的反手行为已受限制！"},
        {"no rule for the variety", [](I& i, F&, R&) { On(i, "zz2501"); }, noRule},
        {"close", [](I& i, F&, R&) { i.OffsetFlag = qvEngine::OP_CLOSE; },
         "已启用行为控制, 您的平仓行为已受限制！"},
        {"within the bounds", [](I&, F&, R&) {}, nullptr, legs(40, 12)},
        {"at the bounds", [](I& i, F&, R&) { Legs(i, 100, 10); }, nullptr, legs(100, 10)},
        {"a stop-loss leg only", [](I& i, F&, R&) { i.TakeProfit = nullptr; }, needLegs},
        {"a take-profit leg only", [](I& i, F&, R&) { i.StopLoss = nullptr; }, needLegs},
        {"a percentage leg", [](I& i, F&, R&) { i.StopLoss = Leg(12, 3); },
         "已启用行为控制, 策略只允许用户使用价差方式！"},
        {"a trailing leg", [](I& i, F&, R&) { i.TakeProfit = Leg(40, 1, 1); },
         "已启用行为控制, 策略只允许用户使用价差方式！"},
        {"take-profit below", [](I& i, F&, R&) { Legs(i, 18, 12); },
         "已启用行为控制,您输入的止盈的值必须在20~100范围内！"},
        {"take-profit above", [](I& i, F&, R&) { Legs(i, 102, 12); },
         "已启用行为控制,您输入的止盈的值必须在20~100范围内！"},
        {"stop-loss below", [](I& i, F&, R&) { Legs(i, 40, 8); },
         "已启用行为控制,您输入的止损的值必须在10~40范围内！"},
        {"difference below zero", [](I& i, F&, R&) { Legs(i, 30, 36); },
         "已启用行为控制,您输入的止盈止损的差值必须高于0"},
        {"difference zero", [](I& i, F&, R&) { Legs(i, 30, 30); }, nullptr},
        {"negative difference, prices with a decimal",
         [](I& i, F&, R&) {
             On(i, "ag2506");
             Legs(i, 30, 20);
         },
         "已启用行为控制,您输入的止盈止损的差值必须低于-0.6"},
        {"negative difference met",
         [](I& i, F&, R&) {
             On(i, "ag2506");
             Legs(i, 24, 30);
         },
         nullptr},
        {"fixed limits replace the legs and skip the bounds",
         [](I& i, F&, R&) {
             On(i, "fl2501");
             Legs(i, 1000, 1);
         },
         nullptr,
         [legs](const I& info) {
             legs(14, 8)(info);
             EXPECT_EQ(info.VolTotalOriginal, 3);
             EXPECT_EQ(info.VolRemain, 3);
         }},
        {"a conditional order on the instrument", [](I& i, F&, R&) { On(i, "rb2509"); },
         "已启用行为控制, 当前该合约存在未触发的条件单,您的下单行为已受限制！"},
        {"an order on the instrument", [](I& i, F&, R&) { On(i, "rb2510"); },
         "已启用行为控制, 当前该合约存在未成交的委托单,您的下单行为已受限制！"},
        {"a position on the instrument", [](I& i, F&, R&) { On(i, "rb2511"); },
         "已启用行为控制, 当前该合约已有持仓,您的下单行为已受限制！"},
        {"another investor's position does not count",
         [](I& i, F&, R&) {
             On(i, "rb2511");
             i.Initiator = kUser + 1;
         },
         nullptr},
        {"a change of legs skips what is on the instrument",
         [](I& i, F&, R&) {
             On(i, "rb2511");
             i.Kind = qvEngine::SK_STRATEGY;
             i.SubKind = 5;
         },
         nullptr},
        {"a deletion of legs",
         [](I& i, F&, R&) {
             i.Kind = qvEngine::SK_STRATEGY;
             i.SubKind = 2;
         },
         "已启用行为控制,不允许用户删除策略！"},
        {"a change of legs without legs is a deletion",
         [](I& i, F&, R&) {
             i.Kind = qvEngine::SK_STRATEGY;
             i.SubKind = 5;
             i.OffsetFlag = qvEngine::OP_CLOSE_ONLY;
             i.TakeProfit = nullptr;
             i.StopLoss = nullptr;
         },
         "已启用行为控制,不允许用户删除策略！"},
        {"an edit where editing is off",
         [](I& i, F&, R&) {
             i.Kind = qvEngine::SK_STRATEGY;
             i.SubKind = 5;
             i.OffsetFlag = qvEngine::OP_CLOSE_ONLY;
         },
         "已启用行为控制,不允许用户编辑策略！"},
        {"an edit takes the missing leg from those kept",
         [](I& i, F& f, R&) {
             On(i, "ed2501");
             i.Kind = qvEngine::SK_STRATEGY;
             i.SubKind = 5;
             i.OffsetFlag = qvEngine::OP_CLOSE_ONLY;
             i.StopLoss = nullptr;
             f.keptProfit = Leg(50);
             f.keptLoss = Leg(14);
         },
         nullptr, legs(40, 14)},
        {"an edit with no leg kept",
         [](I& i, F&, R&) {
             On(i, "ed2501");
             i.Kind = qvEngine::SK_STRATEGY;
             i.SubKind = 5;
             i.OffsetFlag = qvEngine::OP_CLOSE_ONLY;
             i.StopLoss = nullptr;
         },
         needLegs},
        {"a new conditional order without legs",
         [](I& i, F&, R&) {
             i.Kind = qvEngine::SK_CONDITION;
             i.SubKind = 0;
             i.StopLoss = nullptr;
         },
         needLegs},
        {"a changed conditional order without legs",
         [](I& i, F&, R&) {
             On(i, "rb2509");
             i.Kind = qvEngine::SK_CONDITION;
             i.SubKind = 1;
             i.OffsetFlag = qvEngine::OP_CLOSE_ONLY;
             i.StopLoss = nullptr;
         },
         "已启用行为控制, 条件单必须携带止盈止损策略！"},
        {"a rule beyond 64 bits", [](I& i, F&, R&) { On(i, "ov2501"); }, noRule},
        {"a fixed volume below one lot", [](I& i, F&, R&) { On(i, "fv2501"); }, noRule},
        {"a difference of the legs beyond 64 bits",
         [](I& i, F&, R&) {
             On(i, "wd2501");
             Legs(i, INT64_MAX - 1, -(INT64_MAX - 1));
         },
         noRule},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvEngine::TradeRule rule = Rules();
        FakeFacts facts;
        RefPtr<SSubmitInfo> info = OpenOrder();
        c.setup(*info, facts, rule);
        std::string refusal = "none";
        const bool passed = CheckByTradeRule(rule, *info, facts, &refusal);
        EXPECT_EQ(passed, c.refusal == nullptr);
        EXPECT_EQ(refusal, c.refusal != nullptr ? c.refusal : "none");
        if (c.after) {
            c.after(*info);
        }
    }
}

TEST(BehaviourControlTest, StopsAreRecordedForRulesOnAVarietyWithARuleAndBothLegs) {
    struct StopCase {
        const char* name;
        bool enabled;
        const char* instrument;
        bool bothLegs;
        bool recorded;
    };
    const StopCase cases[] = {
        {"recorded", true, "rb2501", true, true},
        {"rules off", false, "rb2501", true, false},
        {"no rule", true, "zz2501", true, false},
        {"one leg", true, "rb2501", false, false},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        qvEngine::TradeRule rule = Rules();
        rule.Enabled = c.enabled;
        rule.Stops["rb2501"] = {1, 2};
        FakeFacts facts;
        RefPtr<SSubmitInfo> info = OpenOrder();
        On(*info, c.instrument);
        if (!c.bothLegs) {
            info->StopLoss = nullptr;
        }
        RecordStops(rule, *info, facts);
        const qvEngine::TradeRuleStops expected =
            c.recorded ? qvEngine::TradeRuleStops{40, 12} : qvEngine::TradeRuleStops{1, 2};
        EXPECT_EQ(rule.Stops.at("rb2501"), expected);
        EXPECT_EQ(rule.Stops.size(), 1u);
    }
}

}  // namespace
}  // namespace tradeKit
