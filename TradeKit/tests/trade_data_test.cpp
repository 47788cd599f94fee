#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FakeNodes.h"
#include "TradeKit/OrderEntry.h"
#include "TradeKit/TradeData.h"
#include "TraderWorld.h"
#include "data/SyncObservers.h"
#include "hostLib/Currency.h"
#include "qvEngine/nodes/qvClientMisc.h"
#include "qvEngine/nodes/qvStrategy.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/records/TradeEnums.h"
#include "qvTraderImpl.h"

namespace {

using namespace tradeKit;

constexpr int kUser = tradekit_test::kWorldUser;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

using tradekit_test::World;

class Recorder : public ISyncInfoListener {
public:
    void OnSyncInfo(int kind) override { kinds.push_back(kind); }
    std::vector<int> kinds;
};

TEST(CapitalGetters, ReadTheLoggedInUsersRecordAndSaturateSums) {
    struct Case {
        const char* name;
        std::function<void(SCapitalParam&)> set;
        std::function<int64_t(int)> get;
        int64_t expected;
    };
    const Case cases[] = {
        {"init", [](SCapitalParam& c) { c.InitCapital = 500; }, GetInitCap, 500},
        {"expendable adds the floating profit",
         [](SCapitalParam& c) {
             c.ExpendableFund = 100;
             c.FloatProfit = -30;
         },
         GetExpendableCap, 70},
        {"expendable saturates",
         [](SCapitalParam& c) {
             c.ExpendableFund = kMax - 1;
             c.FloatProfit = 10;
         },
         GetExpendableCap, kMax},
        {"today's win subtracts the commission",
         [](SCapitalParam& c) {
             c.FloatProfit = 50;
             c.CloseProfit = 20;
             c.Commission = 5;
         },
         GetTodayWin, 65},
        {"today's win with the lowest commission",
         [](SCapitalParam& c) {
             c.FloatProfit = 1;
             c.Commission = kMin;
         },
         GetTodayWin, kMax},
        {"today's win saturates low",
         [](SCapitalParam& c) {
             c.FloatProfit = kMin + 1;
             c.Commission = 10;
         },
         GetTodayWin, kMin},
        {"credit quota adds the equity",
         [](SCapitalParam& c) {
             c.CreditLimit = 1000;
             c.Equity = 234;
         },
         GetExpCreditQuota, 1234},
        {"credit quota saturates low",
         [](SCapitalParam& c) {
             c.CreditLimit = kMin + 5;
             c.Equity = -6;
         },
         GetExpCreditQuota, kMin},
        {"equity", [](SCapitalParam& c) { c.Equity = 9; }, GetEquity, 9},
        {"maintenance", [](SCapitalParam& c) { c.MaintainMargin = 8; }, GetMaintainMargin, 8},
        {"margin", [](SCapitalParam& c) { c.Margin = 6; }, GetMargin, 6},
        {"frozen", [](SCapitalParam& c) { c.FrozenCapital = 5; }, GetFrozenCap, 5},
        {"close win", [](SCapitalParam& c) { c.CloseProfit = 4; }, GetCloseWinCap, 4},
        {"commission", [](SCapitalParam& c) { c.Commission = 3; }, GetCommissionFee, 3},
        {"float", [](SCapitalParam& c) { c.FloatProfit = 2; }, GetFloatWinCap, 2},
        {"settled", [](SCapitalParam& c) { c.SettledProfit = 11; }, GetSettleWinCap, 11},
        {"credit", [](SCapitalParam& c) { c.CreditLimit = 12; }, GetTotalCreditQuota, 12},
    };
    for (const Case& c : cases) {
        World world;
        c.set(world.Capital(1));
        // Another user's record of the same currency is not the logged-in user's.
        world.trader.GetCapitalMap()[kUser + 1].Capitals[2] = new SCapitalParam();
        EXPECT_EQ(c.get(1), c.expected) << c.name;
        EXPECT_EQ(c.get(2), 0) << c.name << ": no record of the currency";
    }
}

TEST(CapitalGetters, TodayWinRateIsZeroWithoutInitialCapital) {
    World world;
    SCapitalParam& usd = world.Capital(1);
    usd.FloatProfit = 30;
    usd.CloseProfit = 20;
    EXPECT_EQ(GetTodayWinRate(1), 0.0f);
    usd.InitCapital = 200;
    EXPECT_FLOAT_EQ(GetTodayWinRate(1), 0.25f);
    EXPECT_EQ(GetTodayWinRate(3), 0.0f);
}

TEST(Currencies, BaseIsLeftOutOnRequestAndTheRealCurrencyIsTheEntrys) {
    World world;
    EXPECT_EQ(GetBaseCurrency_RealCurrency(), -1);
    world.Capital(0);
    world.Capital(1);
    world.Capital(99);
    world.trader.GetCapitalMap()[kUser].BaseCurrency = 1;
    std::set<int> out = {42};
    GetCurrencies(out);
    EXPECT_EQ(out, (std::set<int>{0, 1, 99}));
    GetCurrenciesNoBase(out);
    EXPECT_EQ(out, (std::set<int>{0, 1}));
    EXPECT_EQ(GetBaseCurrency_RealCurrency(), 1);
}

TEST(GetOrders, AppendsTheWorkingOpensAndClosesOnly) {
    World world;
    struct Row {
        const char* id;
        int op;
        int status;
        bool working;
    };
    const Row rows[] = {
        {"a", qvEngine::OP_OPEN, qvEngine::OS_SUBMITTED, true},
        {"b", qvEngine::OP_CLOSE, qvEngine::OS_REPORTED, true},
        {"c", qvEngine::OP_OPEN, qvEngine::OS_PENDING, true},
        {"d", qvEngine::OP_CLOSE, qvEngine::OS_PART_TRADED, true},
        {"e", qvEngine::OP_OPEN, qvEngine::OS_PROCESSING, true},
        {"f", qvEngine::OP_OPEN, qvEngine::OS_TRADED, false},
        {"g", qvEngine::OP_CLOSE, qvEngine::OS_CANCELLED, false},
        {"h", qvEngine::OP_OPEN, qvEngine::OS_INVALID, false},
        {"i", qvEngine::OP_CANCEL, qvEngine::OS_SUBMITTED, false},
        {"j", qvEngine::OP_CLEAR, qvEngine::OS_PENDING, false},
        {"k", qvEngine::OP_OPEN, qvEngine::OS_CANCEL_FAILED, false},
    };
    std::vector<std::string> expected = {"earlier"};
    for (const Row& row : rows) {
        world.AddOrder(row.id, row.op, row.status);
        if (row.working) {
            expected.push_back(row.id);
        }
    }
    std::vector<Order> out(1);
    out[0].RequestId = "earlier";
    EXPECT_EQ(GetOrders(kUser, out), 1);
    std::vector<std::string> ids;
    for (const Order& order : out) {
        ids.push_back(order.RequestId);
    }
    EXPECT_EQ(ids, expected);
}

TEST(GetPositionCost, NamesTheLotsByContractThenOrderElseTheWhole) {
    World world;
    auto* position = new qvEngine::SPositionInfo(qvEngine::SPos("cu2409", qvEngine::TD_BUY));
    auto lot = [](const char* order, const char* contract, int64_t price, uint32_t volume) {
        qvEngine::SPositionInfo::Detail d;
        d.OrderId = order;
        d.ContractNo = contract;
        d.Price = price;
        d.Volume = volume;
        return d;
    };
    position->Open(lot("o1", "c1", 100, 1));
    position->Open(lot("o2", "c2", 200, 3));
    position->Open(lot("o2", "c3", 400, 1));
    world.trader.GetPositionInfos(kUser).Add(position);

    struct Case {
        const char* order;
        const char* contract;
        int found;
        double cost;
    };
    const Case cases[] = {
        {"", "c2", 1, 200.0}, {"o1", "c3", 1, 400.0}, {"", "c9", 1, 0.0},
        {"o2", "", 1, 250.0}, {"o9", "", 1, 0.0},     {"", "", 1, position->Cost()},
    };
    for (const Case& c : cases) {
        PosKey_D key;
        key.InstrumentId = "cu2409";
        key.OrderId = c.order;
        key.ContractNo = c.contract;
        double out = -1;
        EXPECT_EQ(GetPositionCost(key, out), c.found) << c.order << "/" << c.contract;
        EXPECT_DOUBLE_EQ(out, c.cost) << c.order << "/" << c.contract;
    }
    PosKey_D shortKey;
    shortKey.InstrumentId = "cu2409";
    shortKey.IsSell = 1;
    double out = -1;
    EXPECT_EQ(GetPositionCost(shortKey, out), 0);
    EXPECT_EQ(out, 0.0);
    // By a position key: the whole position's cost, or 0 and the output unchanged.
    PositionKey whole;
    whole.InstrumentId = "cu2409";
    EXPECT_EQ(GetPositionCost(whole, out), 1);
    EXPECT_DOUBLE_EQ(out, position->Cost());
    whole.IsSell = 1;
    out = -1;
    EXPECT_EQ(GetPositionCost(whole, out), 0);
    EXPECT_EQ(out, -1.0);
}

TEST(GetInstrumentCommission, ReadsTheMonthOfBothColumnsInEitherSpelling) {
    World world;
    world.market.AddInstrument("cu1709", {.ProductCode = "cu", .DeliveryMonth = 9});
    world.market.AddInstrument("SR709", {.ProductCode = "SR", .DeliveryMonth = 7});
    auto* rates = new UserCommission();
    rates->RateTemplate = new CommissionTmpl();
    for (const char* variety : {"cu", "SR"}) {
        CommissionUnits& row = rates->RateTemplate->Details[variety];
        CommissionUnit* perLot = FindOrAddCommissionUnit(row, COMMISSION_COLUMN_PER_LOT);
        CommissionUnit* turnover = FindOrAddCommissionUnit(row, COMMISSION_COLUMN_TURNOVER);
        for (int k = 0; k < kDealKinds; ++k) {
            for (int m = 0; m < kMonths; ++m) {
                perLot->Values[k][m] = 100 * k + m + 1;
                turnover->Values[k][m] = -(100 * k + m + 1);
            }
        }
    }
    std::vector<CommissionItem> out;
    EXPECT_EQ(GetInstrument_Commission("CU1709", out), 0) << "no template yet";
    world.trader.GetUserCommissions()[kUser] = rates;

    struct Case {
        const char* code;
        int month;
    };
    for (const Case& c : {Case{"CU1709", 9}, Case{"cu1709", 9}, Case{"SR709", 7}}) {
        out.assign(9, CommissionItem());
        ASSERT_EQ(GetInstrument_Commission(c.code, out), 1) << c.code;
        ASSERT_EQ(out.size(), 6u) << c.code;
        for (int k = 0; k < kDealKinds; ++k) {
            EXPECT_EQ(out[k].Index, k);
            EXPECT_EQ(out[k].ValueA, 100 * k + c.month) << c.code << " kind " << k;
            EXPECT_EQ(out[k].ValueB, -(100 * k + c.month)) << c.code << " kind " << k;
        }
    }
    out.assign(2, CommissionItem());
    EXPECT_EQ(GetInstrument_Commission("al2409", out), 0);
    EXPECT_EQ(out.size(), 2u) << "a miss leaves the vector as it was";
}

TEST(Subscribe4TradeInfo, RegistersTheTraderKindsOfTheMask) {
    struct Case {
        unsigned mask;
        unsigned traderKinds;  // 0: nothing registered
    };
    const Case cases[] = {
        {1, TRADE_SYNC_CAPITAL},
        {2, TRADE_SYNC_POSITION},
        {4 | 8, TRADE_SYNC_SUBMIT | TRADE_SYNC_TRADED},
        {16, TRADE_SYNC_STRATEGY},
        {0x30, TRADE_SYNC_STRATEGY},
        {64, TRADE_SYNC_SUBMIT_END},
        {0x20, 0},
        {0x80, 0},
    };
    for (const Case& c : cases) {
        World world;
        auto listener = std::make_unique<Recorder>();
        Subscribe4TradeInfo(c.mask, listener.get());
        world.trader.NotifyTradeSync(kUser, TRADE_SYNC_TRADED);
        EXPECT_EQ(listener->kinds, c.traderKinds != 0 ? std::vector<int>{8} : std::vector<int>{})
            << std::hex << c.mask;
        listener.reset();
        // The listener's end took its observer off the node.
        world.trader.NotifyTradeSync(kUser, TRADE_SYNC_TRADED);
    }
}

TEST(Subscribe4TradeInfo, EachNoticeReachesTheListenerKindByKindInTheFixedOrder) {
    World world;
    Recorder listener;
    Subscribe4TradeInfo(1, &listener);
    world.trader.NotifyTradeSync(kUser, 0xFFFFFFFFu);
    EXPECT_EQ(listener.kinds, (std::vector<int>{1, 2, 4, 64, 8, 16, 32}));
    listener.kinds.clear();
    Subscribe4TradeInfo(8, &listener);
    world.trader.NotifyTradeSync(kUser, TRADE_SYNC_POSITION);
    EXPECT_EQ(listener.kinds, (std::vector<int>{2, 2})) << "one call per registration";
}

// A notice of changed capital or positions recomputes the capital before the listener hears of
// it; other notices leave it as it is.
TEST(Subscribe4TradeInfo, CapitalOrPositionNoticesRecomputeTheCapitalFirst) {
    struct Case {
        unsigned kinds;
        bool recomputed;
    };
    const Case cases[] = {
        {TRADE_SYNC_CAPITAL, true},
        {TRADE_SYNC_POSITION, true},
        {TRADE_SYNC_CAPITAL | TRADE_SYNC_POSITION | TRADE_SYNC_TRADED, true},
        {TRADE_SYNC_TRADED, false},
    };
    for (const Case& c : cases) {
        World world;
        world.trader.GetPositionInfos(kUser);  // the user's positions: none
        SCapitalParam& base = world.Capital(hostLib::kCurrencyBase);
        base.ExpendableFund = 100;
        base.Margin = 20;
        base.FloatProfit = 7;  // stale: nothing floats without positions
        base.Equity = 127;
        Recorder listener;
        Subscribe4TradeInfo(0xFF, &listener);
        world.trader.NotifyTradeSync(kUser, c.kinds);
        EXPECT_EQ(base.Equity, c.recomputed ? 120 : 127) << std::hex << c.kinds;
        EXPECT_EQ(base.FloatProfit, c.recomputed ? 0 : 7) << std::hex << c.kinds;
        EXPECT_FALSE(listener.kinds.empty());
    }
}

TEST(SyncFailureText, NamesTheFailedQuery) {
    struct Case {
        int code;
        int error;
        const char* expected;
    };
    const Case cases[] = {
        {2012, 1,
         "同步数据出错, "
         "原因:查询资金时,断开\r\n\r\n请再次同步数据或重新登录，若仍有问题请联系客服！"},
        {2195, 1,
         "同步数据出错, "
         "原因:查询持仓时,断开\r\n\r\n请再次同步数据或重新登录，若仍有问题请联系客服！"},
        {2104, 1,
         "同步数据出错, "
         "原因:查询划金记录时,断开\r\n\r\n请再次同步数据或重新登录，若仍有问题请联系客服！"},
        {2012, 0, ""},
        {2012, 2, ""},
        {2020, 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(data::SyncFailureText(FeedbackParam(c.code, c.error, "断开")), c.expected)
            << c.code << "/" << c.error;
    }
}

// Keeps the trade-sync registrations and the profile, answers nothing else.
using tradekit_test::FakeStrategy;

TEST(Subscribe4TradeInfo, StrategyKindsGoToTheStrategyNode) {
    struct Case {
        unsigned mask;
        unsigned strategyKinds;  // 0: nothing registered there
        bool trader;
    };
    const Case cases[] = {
        {0x20, TRADE_SYNC_STRATEGY_ALERT, false},
        {0x30, TRADE_SYNC_STRATEGY | TRADE_SYNC_STRATEGY_ALERT, true},
        {0x10, TRADE_SYNC_STRATEGY, true},
        {0x0F, 0, true},
        {0x80, 0, false},
    };
    for (const Case& c : cases) {
        World world;
        FakeStrategy strategy;
        world.core.AddNode(NODE_STRATEGY, &strategy);
        Recorder listener;
        Subscribe4TradeInfo(c.mask, &listener);
        if (c.strategyKinds == 0) {
            EXPECT_TRUE(strategy.registered.empty()) << std::hex << c.mask;
        } else {
            ASSERT_EQ(strategy.registered.size(), 1u) << std::hex << c.mask;
            EXPECT_EQ(strategy.registered[0].second, c.strategyKinds) << std::hex << c.mask;
            strategy.registered[0].first->Update(TRADE_SYNC_STRATEGY_ALERT, kUser);
            EXPECT_EQ(listener.kinds, std::vector<int>{kTradeInfoStrategyNode});
        }
        listener.kinds.clear();
        world.trader.NotifyTradeSync(kUser, TRADE_SYNC_TRADED);
        EXPECT_EQ(listener.kinds.size(), c.trader ? 1u : 0u) << std::hex << c.mask;
        world.core.RemoveNode(&strategy);
    }
}

std::vector<std::string> g_prompts;
void OnPrompt(const char* text) {
    g_prompts.emplace_back(text);
}

TEST(SyncFailureText, FailuresOfTheReloadArePrompted) {
    g_prompts.clear();
    SetErrorPromptCallback(OnPrompt);
    FeedbackParam refused(2012, 1, "拒绝");
    FeedbackParam passed(2012, 0, "");
    data::SyncObserver().Update(&refused);
    data::SyncObserver().Update(&passed);
    data::SyncObserver().Update(static_cast<FeedbackParam*>(nullptr));
    SetErrorPromptCallback(nullptr);
    EXPECT_EQ(g_prompts, std::vector<std::string>{data::SyncFailureText(refused)});
}

TEST(GetGainScalar, LotsAtThePriceInCents) {
    World world;
    world.market.AddInstrument("cu2409", {.ExchangeId = "SHFE", .Multiplier = 5, .Decimals = 0});
    world.market.AddInstrument("cl2412",
                               {.ExchangeId = "NYMEX", .Multiplier = 1000, .Decimals = 2});
    world.market.AddInstrument("big", {.ExchangeId = "SHFE", .Multiplier = 1000000, .Decimals = 0});
    struct Case {
        const char* id;
        int sell;
        std::vector<PositionLot> lots;
        int64_t price;
        int64_t expected;
    };
    const Case cases[] = {
        {"cu2409", 0, {{70000, 2}, {70100, 1}}, 70200, (200 * 2 + 100) * 5 * 100},
        {"cu2409", 1, {{70000, 2}, {70100, 1}}, 70200, -(200 * 2 + 100) * 5 * 100},
        {"cl2412", 0, {{7012, 1}}, 7000, -12 * 1000},  // two decimals: already cents
        {"cu2409", 0, {{70000, 2}}, 0, 0},
        {"cu2409", 0, {{70000, 2}}, -5, 0},
        {"cu2409", 0, {}, 70000, 0},
        {"none", 0, {{1, 1}}, 2, 0},  // no multiplier
        {"big", 0, {{1, 1}}, kMax, kMax},
        {"big", 1, {{1, 1}}, kMax, kMin},
        {"big", 0, {{kMin, 1}}, kMax, kMax},
    };
    for (const Case& c : cases) {
        Position position;
        position.InstrumentId = c.id;
        position.IsSell = c.sell;
        position.Lots = c.lots;
        EXPECT_EQ(GetGainScalar(position, c.price), c.expected) << c.id << " at " << c.price;
    }
}

TEST(GetPositionsD, OneRowPerLotOfEveryPosition) {
    World world;
    for (const char* id : {"cu2409", "al2409"}) {
        auto* position = new qvEngine::SPositionInfo(qvEngine::SPos(id, qvEngine::TD_BUY));
        for (int i = 1; i <= 2; ++i) {
            qvEngine::SPositionInfo::Detail lot;
            lot.ContractNo = std::string(id) + "-" + std::to_string(i);
            lot.Price = 100 * i;
            lot.Volume = static_cast<uint32_t>(i);
            position->Open(lot);
        }
        world.trader.GetPositionInfos(kUser).Add(position);
    }
    std::vector<Position> rows(3);
    EXPECT_EQ(GetPositions_D(kUser, rows), 1);
    std::vector<std::string> contracts;
    for (const Position& row : rows) {
        contracts.push_back(row.ContractNo);
        EXPECT_EQ(row.Lots.size(), 1u);
    }
    EXPECT_EQ(contracts,
              (std::vector<std::string>{"cu2409-1", "cu2409-2", "al2409-1", "al2409-2"}));
    EXPECT_EQ(GetPositions_D(kUser + 1, rows), 1);
    EXPECT_TRUE(rows.empty());
}

using ProfileNode = tradekit_test::FakeClientMisc;

TEST(GetAcountInfo, CopiesTheProfileOnEveryCall) {
    World world;
    AccountInfo& before = GetAcountInfo();
    EXPECT_EQ(before.ProfileFlag, 1);
    EXPECT_EQ(before.Tag1, -1);
    ProfileNode misc;
    misc.profile.Reserved = 3;
    misc.profile.username = "trader";
    misc.profile.name = "张三";
    misc.profile.id_card = "id";
    misc.profile.gender = "男";
    misc.profile.email = "e";
    misc.profile.qq = "q";
    misc.profile.mobile = "m";
    misc.profile.phone = "p";
    misc.profile.province = "pr";
    misc.profile.city = "c";
    misc.profile.address = "a";
    misc.profile.description = "d";
    misc.profile.status = 2;
    misc.profile.ExtraFlag = 0;
    misc.profile.tag_1 = 4;
    misc.profile.tag_2 = 5;
    misc.profile.contest = "ct";
    world.core.AddNode(NODE_CLIENT_MISC, &misc);
    AccountInfo& info = GetAcountInfo();
    EXPECT_EQ(&info, &before) << "one record";
    const std::vector<std::string> texts = {info.UserName, info.Name, info.IdCard,  info.Gender,
                                            info.Email,    info.QQ,   info.Mobile,  info.Phone,
                                            info.Province, info.City, info.Address, info.Remark,
                                            info.Contest};
    EXPECT_EQ(texts, (std::vector<std::string>{"trader", "张三", "id", "男", "e", "q", "m", "p",
                                               "pr", "c", "a", "d", "ct"}));
    EXPECT_EQ(
        std::vector<int>({info.ProfileId, info.Status, info.ProfileFlag, info.Tag1, info.Tag2}),
        (std::vector<int>{3, 2, 0, 4, 5}));
    misc.profile.name = "李四";
    EXPECT_EQ(GetAcountInfo().Name, "李四");
    world.core.RemoveNode(&misc);
}

}  // namespace
