// The strategy records: copies, the map of strategies, the kind names and the display texts.
#include <gtest/gtest.h>

#include <climits>

#include "StrategyDump.h"
#include "StrategyWorld.h"
#include "qvStrategy/StrategyInfo.h"
#include "qvStrategy/StrategyTexts.h"

namespace {

using namespace qvEngine;
using strategy_test::Dump;

RefPtr<SStrategyInfo> Strategy(int sid, int type, StrategyParam* param = nullptr) {
    RefPtr<SStrategyInfo> info = new SStrategyInfo;
    info->Uid = 7;
    info->Sid = sid;
    info->Type = type;
    info->Param = param;
    return info;
}

TEST(StrategyTextsTest, KindNames) {
    const struct {
        int type;
        const char* name;
    } cases[] = {{1, "时间"},
                 {2, ""},
                 {3, "止盈"},
                 {4, "止损"},
                 {5, "日固定止损"},
                 {6, "总权益"},
                 {7, "跟踪止盈"},
                 {8, "跟踪止损"},
                 {9, "单笔"},
                 {10, "系统跟盈"},
                 {11, "系统跟损"},
                 {12, "最低剩余资金"},
                 {13, "预埋/条件单"},
                 {14, "净盈亏追踪止盈止损"},
                 {15, ""},
                 {16, "维持保证金"},
                 {17, ""},
                 {-1, ""},
                 {0, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(StrategyTypeName(c.type), c.name) << c.type;
    }
}

TEST(StrategyTextsTest, PricesMoneyAndWinLoseValues) {
    EXPECT_EQ(PriceText(2, 12345), "123.45");
    EXPECT_EQ(PriceText(0, 12345), "12345");
    EXPECT_EQ(PriceText(-1, 12345), "");
    EXPECT_EQ(PriceText(19, 12345), "");
    EXPECT_EQ(PriceText(3, -5), "-0.005");
    EXPECT_EQ(PriceText(0, INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(MoneyText(-5), "-0.05");
    EXPECT_EQ(MoneyText(900719925474099317), "9007199254740993.17");  // beyond a double's digits
    EXPECT_EQ(WinLoseValueText(0, 3500, 0.0, 1), "点数:350.0");
    EXPECT_EQ(WinLoseValueText(1, 20, 0.0, 0), "点差:20");
    EXPECT_EQ(WinLoseValueText(2, 99, 0.05, 0), "百分比:5.00%");
    EXPECT_EQ(WinLoseValueText(3, 99, 0.05, 0), "");
    // Every digit of a huge rate is kept: nothing is cut at a buffer's end.
    const std::string huge = WinLoseValueText(2, 0, 1e300, 0);
    EXPECT_GT(huge.size(), 300u);
    EXPECT_EQ(huge.substr(huge.size() - 4), ".00%");
}

TEST(StrategyTextsTest, Descriptions) {
    StrategyWorld world;
    TimeStrategyParam time;
    time.Seconds = 34200;
    EXPECT_EQ(time.Description(" "), " 9:30 ");
    time.Seconds = 0;
    EXPECT_EQ(time.Description(" "), " 0:0 ");
    EXPECT_EQ(time.Description("|"), "|0:0|");

    PrefillParam prefill;
    prefill.InstrumentId = "i2409";
    prefill.TriggerArg = 34200;
    EXPECT_EQ(prefill.Description(" "), " 当时间满足09:30:00时 ");
    prefill.TriggerKind = PrefillParam::kByPrice;
    prefill.TriggerArg = 1;
    prefill.Compare = PrefillParam::kBelow;
    prefill.TriggerPrice = 35005;
    EXPECT_EQ(prefill.Description(" "), " 当买一价<3500.5时 ");
    prefill.TriggerArg = 2;
    prefill.Compare = PrefillParam::kAbove;
    prefill.InstrumentId = "unknown";
    EXPECT_EQ(prefill.Description(" "), " 当卖一价>时 ");
    prefill.TriggerKind = PrefillParam::kNoTrigger;
    EXPECT_EQ(prefill.Description(" "), "  ");

    WinLoseParam winLose;
    winLose.Pos = SPos("i2409", TD_BUY, 0, AIM_SPECULATION);
    winLose.Mode = WinLoseParam::kRate;
    winLose.Percent = 0.05;
    EXPECT_EQ(winLose.Description(" "), " 仓位:i2409 多 投机 今  执行价:市价 百分比:5.00% ");
    winLose.Mode = WinLoseParam::kPrice;
    winLose.Value = 35005;
    winLose.ExePrice = SExePrice(PK_LIMIT, 34990);
    EXPECT_EQ(winLose.Description(" "), " 仓位:i2409 多 投机 今  执行价:限价(3499.0) 点数:3500.5 ");
    winLose.Pos.InstrumentId = "unknown";
    EXPECT_EQ(winLose.Description(" "), " 仓位:unknown 多 投机 今  执行价:限价() 点数: ");

    TraceParam trace;
    trace.Pos = SPos("rb2410", TD_SELL, 1, AIM_HEDGE);
    trace.StartPoint = 30;
    trace.PullbackPoint = 10;
    trace.ExePrice = SExePrice(PK_CHASE, 2);
    EXPECT_EQ(trace.Description(" "),
              " 仓位:rb2410 空 套保 昨  执行价:追价(2档) 启动点:30 回撤点:10 ");

    EquityLoseParam daily;
    daily.LoseRate = 0.1;
    EquityTotalParam equity;
    equity.LoseRate = 0.125;
    AbsEquityParam funds;
    funds.MinFunds = 500000;
    SysTraceParam sysTrace;
    sysTrace.StartPoint = 300;
    sysTrace.PullbackPoint = -150;
    AdminLoseParam adminLose;
    adminLose.LoseLimit = 200000;
    TraceprofitParam profit;
    profit.StartProfit = 100000;
    profit.PullbackProfit = 30050;
    EntryLimtParam entry;
    entry.Count = 5;
    MntnMarginParam margin;
    margin.Threshold = "120%";
    WithposParam withpos;
    withpos.Pos = SPos("rb2410", TD_BUY);
    const struct {
        const StrategyParam& param;
        const char* text;
    } cases[] = {
        {daily, " 亏损:10.00% "},
        {equity, " 亏损:12.50% "},
        {funds, " 最低剩余资金:5000.00 "},
        {sysTrace, " 启动点:3.00 回撤点:-1.50 "},
        {adminLose, " 亏损:2000.00 "},
        {profit, " 净盈利达1000.00时启动策略,当最高净盈利回落300.50时 "},
        {entry, " 开仓成交笔数达:5时 "},
        {margin, " 维持保证金>=120%时 "},
        {withpos, ""},
        {StrategyParam(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.param.Description(" "), c.text);
    }
}

TEST(StrategyInfoTest, LogLines) {
    StrategyWorld world;
    TimeStrategyParam* time = new TimeStrategyParam;
    time->Seconds = 34200;
    RefPtr<SStrategyInfo> info = Strategy(12, ST_STOP_LOSS, time);
    EXPECT_EQ(info->GetDebugString(SOT_LOCAL_DELETE), "[本地删除策略:12 止损 ]\n");
    EXPECT_EQ(info->GetDebugString(SOT_CREATE), "[创建策略 止损 9:30 ]");
    for (int modify : {3, 4, 5}) {
        EXPECT_EQ(info->GetDebugString(modify), "[修改策略:12 止损 9:30 ]");
    }
    EXPECT_EQ(info->GetDebugString(SOT_EXECUTE), "[执行策略:12 止损 9:30 ]");
    EXPECT_EQ(info->GetDebugString(0), "[策略:12 止损 9:30 ]");
    EXPECT_EQ(info->GetDebugString(7), "[策略:12 止损 9:30 ]");
    info->Param.reset();
    info->Type = 15;
    EXPECT_EQ(info->GetDebugString(SOT_EXECUTE), "[执行策略:12 ]");
}

TEST(StrategyInfoTest, CanEditByAdm) {
    for (int type = -1; type <= 17; ++type) {
        RefPtr<SStrategyInfo> info = Strategy(1, type);
        const bool admin =
            type == 1 || type == 5 || type == 6 || type == 9 || type == 10 || type == 12;
        EXPECT_EQ(info->CanEditByAdm(), admin ? 1 : 0) << type;
        info->Editable = 0;
        EXPECT_EQ(info->CanEditByAdm(), 0) << type;
    }
}

TEST(StrategyInfoTest, CopyAndCloneDuplicateTheParameters) {
    RefPtr<PrefillParam> prefill = new PrefillParam;
    prefill->LocalId = "G1";
    prefill->StopLossLeg = new WinlossStrategy;
    RefPtr<SStrategyInfo> source = Strategy(12, ST_UNDERGROUND_ORDER, prefill.get());
    source->Action = 2;
    source->ActionParam = 4;
    source->UsrDef = 0;
    source->Enable = 0;
    source->Visible = 0;
    source->Editable = 0;
    source->Deleting = 1;

    RefPtr<SStrategyInfo> copy = new SStrategyInfo;
    copy->Copy(source.get());
    EXPECT_EQ(copy->Deleting, 0);
    copy->Deleting = 1;
    EXPECT_EQ(Dump(*copy), Dump(*source));
    ASSERT_NE(copy->Param.get(), source->Param.get());
    static_cast<PrefillParam*>(copy->Param.get())->LocalId = "changed";
    EXPECT_EQ(prefill->LocalId, "G1");
    // The legs are shared by the duplicate, as by any copy of the record.
    EXPECT_EQ(static_cast<PrefillParam*>(copy->Param.get())->StopLossLeg, prefill->StopLossLeg);

    RefPtr<SStrategyInfo> target = Strategy(3, ST_TIME, new TimeStrategyParam);
    target->UsrDef = 1;
    target->Deleting = 1;
    source->clone(target.get());
    EXPECT_EQ(target->UsrDef, 1);
    EXPECT_EQ(target->Deleting, 1);
    EXPECT_EQ(target->Sid, 12);
    EXPECT_EQ(target->Type, ST_UNDERGROUND_ORDER);
    EXPECT_EQ(Dump(target->Param.get()), Dump(prefill.get()));
    EXPECT_NE(target->Param.get(), prefill.get());

    // Without a source parameter the copy has none; null and itself change nothing.
    RefPtr<SStrategyInfo> bare = Strategy(5, ST_TIME);
    target->Copy(bare.get());
    EXPECT_FALSE(target->Param);
    const std::string before = Dump(*target);
    target->Copy(nullptr);
    target->Copy(target.get());
    target->clone(nullptr);
    EXPECT_EQ(Dump(*target), before);
}

TEST(StrategyInfoTest, DuplicateKeepsTheKindAndEveryField) {
    RefPtr<TraceParam> trace = new TraceParam;
    trace->Pos = SPos("rb2410", TD_SELL, 1, AIM_HEDGE);
    trace->LocalId = "L";
    trace->StartPoint = 3;
    trace->SetMarket(3550, 9);
    RefPtr<MntnMarginParam> margin = new MntnMarginParam;
    margin->Threshold = "1.5";
    RefPtr<WithposParam> withpos = new WithposParam;
    withpos->LocalId = "L";
    for (StrategyParam* param :
         {static_cast<StrategyParam*>(trace.get()), static_cast<StrategyParam*>(margin.get())}) {
        RefPtr<StrategyParam> out = new EntryLimtParam;
        param->Duplicate(out);
        EXPECT_NE(out.get(), param);
        EXPECT_EQ(Dump(out.get()), Dump(param));
    }
    // A position record without a kind duplicates as the base.
    RefPtr<StrategyParam> out;
    withpos->Duplicate(out);
    EXPECT_EQ(Dump(out.get()), "base");
}

TEST(StrategyInfoTest, TraceMarketStates) {
    TraceParam trace;
    EXPECT_EQ(trace.isMarketNeedqry(), 1);
    trace.IngMarket();
    EXPECT_EQ(trace.isMarketQring(), 1);
    EXPECT_EQ(trace.isMarketNeedqry(), 0);
    trace.SetMarket(3550, 9);
    EXPECT_EQ(trace.MarketState, 2);
    EXPECT_EQ(trace.PeakPrice, 3550);
    EXPECT_EQ(trace.PeakInfo, 9u);
    trace.FailMarket();
    EXPECT_EQ(trace.isMarketFail(), 1);
    EXPECT_EQ(trace.PeakPrice, 0);
    EXPECT_EQ(trace.PeakInfo, 0u);
}

TEST(StrategyInfosTest, MapByIdHoldsOneReferenceEach) {
    StrategyInfos infos;
    RefPtr<SStrategyInfo> first = Strategy(20, ST_TIME);
    RefPtr<SStrategyInfo> second = Strategy(10, ST_TIME);
    RefPtr<SStrategyInfo> replacement = Strategy(20, ST_EQUITY);
    infos.Add(first.get());
    infos.Add(second.get());
    infos.Add(nullptr);
    EXPECT_EQ(infos.GetCount(), 2);
    EXPECT_EQ(first->referenceCount(), 2);
    EXPECT_EQ(infos.GetAt(0), second.get());
    EXPECT_EQ(infos.GetAt(1), first.get());
    EXPECT_EQ(infos.GetAt(-1), nullptr);
    EXPECT_EQ(infos.GetAt(2), nullptr);
    EXPECT_EQ(infos.GetAt(INT_MAX), nullptr);

    infos.Add(replacement.get());
    EXPECT_EQ(infos.GetCount(), 2);
    EXPECT_EQ(infos.GetStrategy(20), replacement.get());
    EXPECT_EQ(first->referenceCount(), 1);
    infos.Add(replacement.get());
    EXPECT_EQ(replacement->referenceCount(), 2);

    StrategyInfos copy = infos;
    EXPECT_EQ(replacement->referenceCount(), 3);
    infos.Remove(20);
    infos.Remove(99);
    EXPECT_EQ(infos.GetStrategy(20), nullptr);
    EXPECT_EQ(infos.GetCount(), 1);
    EXPECT_EQ(copy.GetStrategy(20), replacement.get());
    copy.Clear();
    EXPECT_EQ(replacement->referenceCount(), 1);
    EXPECT_EQ(copy.GetCount(), 0);
}

TEST(StrategyInfoTest, DefaultsAreSet) {
    const SStrategyInfo info;
    EXPECT_EQ(Dump(info), "uid -1 sid -1 type -1 action -1 param -1 usr 1 flags 1110 | null");
    EXPECT_EQ(Dump(RefPtr<StrategyParam>(new PrefillParam).get()),
              "prefill  0 0 0 0 0  0 0 0 0 0 price(0,0) win() loss()");
    EXPECT_EQ(Dump(RefPtr<StrategyParam>(new TraceParam).get()),
              "trace pos(,-1,0,1)  0 0 price(0,0) 0 0 0 1");
}

}  // namespace
