// The local capital computation and the two collectors that apply a user's loaded data.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "FakeClientBase.h"
#include "FakeMarketNode.h"
#include "TraderFixture.h"
#include "capital/CapitalCalc.h"
#include "capital/CapitalCollectors.h"
#include "hostLib/Currency.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "rates/UserRateCmds.h"

namespace qvtrader::test {
namespace {

using qvEngine::RefPtr;
using qvEngine::SPositionInfo;

class CapitalTest : public TraderFixture {
protected:
    void SetUp() override {
        TraderFixture::SetUp();
        core_->AddNode(NODE_MARKET, &market_);
        core_->AddNode(NODE_CLIENT_BASE, &client_);
        node_->AddTradeSyncObserver(&sync_, TRADE_SYNC_CAPITAL);
    }
    void TearDown() override {
        node_->RemoveTradeSyncObserver(&sync_, 0xFFFFFFFFu);
        core_->RemoveNode(&client_);
        core_->RemoveNode(&market_);
        TraderFixture::TearDown();
    }

    void Instrument(const std::string& code,
                    int currency,
                    int multiplier,
                    int decimals,
                    int64_t last) {
        market_.AddInstrument(code, {.ExchangeId = "SHFE",
                                     .Multiplier = multiplier,
                                     .Currency = currency,
                                     .Decimals = decimals,
                                     .LastPrice = last});
    }
    static RefPtr<SPositionInfo> Position(const std::string& code,
                                          int direction,
                                          std::vector<std::pair<int64_t, uint32_t>> lots,
                                          int64_t margin = 0) {
        RefPtr<SPositionInfo> p = new SPositionInfo;
        p->Pos.InstrumentId = code;
        p->Pos.Direction = direction;
        for (const auto& [price, volume] : lots) {
            SPositionInfo::Detail lot;
            lot.Price = price;
            lot.Volume = volume;
            lot.Margin = margin;
            p->Open(lot);
        }
        return p;
    }
    SCapitalParam& Capital(int user, int currency) {
        RefPtr<SCapitalParam>& record = node_->GetCapitalMap()[user].Capitals[currency];
        record = new SCapitalParam;
        return *record;
    }
    void SetRate(int user, int currency, double rate) {
        RefPtr<UsrExRateParam> rates = new UsrExRateParam;
        rates->Code = 2201;
        rates->UserId = user;
        rates->Rates = rate_table_;
        rates->Rates[currency] = rate;
        rate_table_ = rates->Rates;
        node_->Update(rates.get());
    }

    FakeMarketNode market_;
    FakeClientBase client_;  // its mode is all the collectors ask of it
    SyncRecorder sync_;
    std::map<int, double> rate_table_;
    const int cny_ = g_CurrencyServer2Local("CNY");
    const int usd_ = g_CurrencyServer2Local("USD");
    const int base_ = g_CurrencyServer2Local("BASE");
};

TEST(CapitalRecalc, TotalsAndRatios) {
    SCapitalParam c;
    c.FrozenCapital = 100;
    c.ExpendableFund = 900;
    c.Margin = 500;
    c.CloseProfit = -50;
    c.InitCapital = 2000;
    c.Recalc(-1500);
    EXPECT_EQ(c.FloatProfit, -1500);
    EXPECT_EQ(c.Equity, 0);
    EXPECT_EQ(c.RiskRatio, 0.0);
    EXPECT_EQ(c.TodayProfit, -1550);
    EXPECT_EQ(c.TodayProfitRate, -1550.0 / 2000.0);
    c.Recalc(500);
    EXPECT_EQ(c.RiskRatio, 500.0 / 2000.0);
    c.InitCapital = 0;
    c.ExpendableFund = INT64_MAX;
    c.Recalc(INT64_MAX);
    EXPECT_EQ(c.Equity, INT64_MAX);  // saturated
    EXPECT_EQ(c.TodayProfitRate, 0.0);
}

TEST(CapitalRounding, TheBaseTotal) {
    const std::pair<double, int64_t> cases[] = {
        {0.004, 0}, {12.5, 13},         {-12.5, -13},        {0.02, 0}, {0.5, 1},
        {-0.4, 0},  {1e300, INT64_MAX}, {-1e300, INT64_MIN}, {NAN, 0},
    };
    for (const auto& [total, rounded] : cases) {
        EXPECT_EQ(RoundBaseTotal(total), rounded) << total;
    }
}

TEST_F(CapitalTest, AUserWithoutPositionsIsLeftAlone) {
    SCapitalParam& base = Capital(7, base_);
    base.FloatProfit = 123;
    node_->CalcUserCapital(7);
    EXPECT_EQ(base.FloatProfit, 123);
}

TEST_F(CapitalTest, TwoCurrenciesIntoTheBaseRecord) {
    Instrument("rb2410", cny_, 10, 0, 3600);  // 1 price unit = 10 CNY per lot
    Instrument("clz4", usd_, 1000, 2, 7050);  // 0.01 = 10 USD per lot
    node_->GetPositionInfos(7).Add(Position("rb2410", 1, {{3500, 2}}, 1000).get());  // +2000.00
    node_->GetPositionInfos(7).Add(Position("clz4", 0, {{7000, 1}}).get());          // -500.00 USD
    node_->GetPositionInfos(7).Add(Position("unknown", 1, {{1, 1}}).get());
    SetRate(7, usd_, 7.25);
    SCapitalParam& base = Capital(7, base_);
    SCapitalParam& cny = Capital(7, cny_);
    SCapitalParam& eur = Capital(7, g_CurrencyServer2Local("EUR"));
    eur.FloatProfit = 5;
    node_->CalcUserCapital(7);
    EXPECT_EQ(cny.FloatProfit, 200000);
    EXPECT_EQ(base.FloatProfit, std::llround(200000 - 7.25 * 50000));
    EXPECT_EQ(eur.FloatProfit, 0);
    // Each position keeps its price, its gain and its gain against its margin.
    const SPositionInfo* rb = node_->GetPositionInfos(7).GetAt(0);
    EXPECT_EQ(rb->LastPrice, 3600);
    EXPECT_EQ(rb->GrossGainValue, 200000);
    EXPECT_EQ(rb->GainToMargin, 200000.0 / 1000.0);
    EXPECT_EQ(node_->GetPositionInfos(7).GetAt(1)->GainToMargin, 0.0);  // no margin: unchanged
}

// The instrument's facts are asked once per computation, but decimals the instrument lacks come
// from each position's own product code.
TEST_F(CapitalTest, EachPositionFallsBackToItsOwnProductDecimals) {
    Instrument("zc2412", cny_, 15, -1, 5001);
    market_.AddVariety("gc", {.Decimals = 1});
    market_.AddVariety("hg", {.Decimals = 2});
    RefPtr<SPositionInfo> one = Position("zc2412", 1, {{5000, 1}}, 10);
    one->ProductCode = "gc";
    RefPtr<SPositionInfo> two = Position("zc2412", 1, {{5000, 1}}, 3);
    two->ProductCode = "hg";
    two->Pos.Yesterday = 1;  // a position of its own
    node_->GetPositionInfos(7).Add(one.get());
    node_->GetPositionInfos(7).Add(two.get());
    SCapitalParam& cny = Capital(7, cny_);
    node_->CalcUserCapital(7);
    EXPECT_EQ(one->GrossGainValue, 150);  // 0.1 x 15 = 1.50
    EXPECT_EQ(two->GrossGainValue, 15);   // 0.01 x 15 = 0.15
    EXPECT_EQ(one->GainToMargin, 15.0);
    EXPECT_EQ(two->GainToMargin, 5.0);
    EXPECT_EQ(cny.FloatProfit, 165);
}

// The property: the computed capital equals a full recomputation written out plainly, bit for bit.
TEST_F(CapitalTest, EqualsAPlainRecomputationOnRandomBooks) {
    std::mt19937_64 random(20240917);
    const int currencies[] = {cny_, usd_, g_CurrencyServer2Local("HKD")};
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        node_->GetPositionInfosMap().clear();
        node_->GetPositionInfos(7);
        node_->GetCapitalMap().clear();
        rate_table_.clear();
        SetRate(7, -2, 1.0);  // a new table: the last round's rates go
        struct SFacts {
            int currency, multiplier, decimals;
            int64_t last;
        };
        std::map<std::string, SFacts> facts;
        for (int i = 0; i < 6; ++i) {
            const std::string code = "i" + std::to_string(i);
            SFacts f{currencies[random() % 3], static_cast<int>(1 + random() % 1000),
                     static_cast<int>(random() % 5), static_cast<int64_t>(random() % 2000000)};
            facts[code] = f;
            Instrument(code, f.currency, f.multiplier, f.decimals, f.last);
        }
        for (int currency : currencies) {
            if (random() % 4 != 0) {
                SetRate(7, currency, static_cast<double>(random() % 100000) / 997.0);
            }
        }
        const int positions = static_cast<int>(random() % 20);
        for (int p = 0; p < positions; ++p) {
            std::vector<std::pair<int64_t, uint32_t>> lots;
            const int count = static_cast<int>(1 + random() % 8);
            for (int l = 0; l < count; ++l) {
                lots.emplace_back(static_cast<int64_t>(random() % 2000000),
                                  static_cast<uint32_t>(1 + random() % 50));
            }
            RefPtr<SPositionInfo> position =
                Position("i" + std::to_string(random() % 6), static_cast<int>(random() % 2), lots);
            position->Pos.Aim = static_cast<int>(p);  // every position its own key
            node_->GetPositionInfos(7).Add(position.get());
        }
        SCapitalParam& base = Capital(7, base_);
        base.Margin = static_cast<int64_t>(random() % 100000);
        base.InitCapital = static_cast<int64_t>(random() % 3);
        for (int currency : currencies) {
            Capital(7, currency).Margin = static_cast<int64_t>(random() % 1000);
        }

        node_->CalcUserCapital(7);

        // Written out: each lot's move times multiplier, in cents, times its volume.
        std::map<int, __int128> sums;
        const qvEngine::PositionInfos& book = node_->GetPositionInfos(7);
        for (int i = 0; i < book.GetCount(); ++i) {
            const SPositionInfo& position = *book.GetAt(i);
            const SFacts& f = facts[position.Pos.InstrumentId];
            __int128 gain = 0;
            for (const SPositionInfo::Detail& lot : position.Details) {
                __int128 move =
                    position.Pos.Direction == 1 ? f.last - lot.Price : lot.Price - f.last;
                if (f.last <= 0) {
                    move = 0;
                }
                __int128 amount = move * f.multiplier;
                __int128 cents = amount;
                if (f.decimals < 2) {
                    for (int d = f.decimals; d < 2; ++d)
                        cents *= 10;
                } else {
                    __int128 divisor = 1;
                    for (int d = 2; d < f.decimals; ++d)
                        divisor *= 10;
                    const __int128 magnitude = amount < 0 ? -amount : amount;
                    __int128 q = magnitude / divisor;
                    if (2 * (magnitude % divisor) >= divisor)
                        ++q;
                    cents = amount < 0 ? -q : q;
                }
                gain += cents * lot.Volume;
            }
            sums[f.currency] += gain;
        }
        double total = 0.0;
        for (const auto& [currency, sum] : sums) {
            const auto rate = rate_table_.find(currency);
            total += (rate == rate_table_.end() ? 1.0 : rate->second) * static_cast<double>(sum);
        }
        const int64_t expectedBase = static_cast<int64_t>(total > 0.01 ? total + 0.5 : total - 0.5);
        EXPECT_EQ(base.FloatProfit, expectedBase);
        EXPECT_EQ(base.Equity, base.Margin + expectedBase);
        const double risk =
            base.Equity == 0 ? 0.0
                             : static_cast<double>(base.Margin) / static_cast<double>(base.Equity);
        EXPECT_EQ(std::bit_cast<uint64_t>(base.RiskRatio), std::bit_cast<uint64_t>(risk));
        for (int currency : currencies) {
            const SCapitalParam& record = *node_->FindCapital(7, currency);
            EXPECT_EQ(record.FloatProfit, static_cast<int64_t>(sums[currency]));
            EXPECT_EQ(record.TodayProfit, static_cast<int64_t>(sums[currency]));
        }
    }
}

// -- collectors -------------------------------------------------------------------------------

RefPtr<CapitalParam> CapitalResult(int error, int64_t margin) {
    RefPtr<CapitalParam> result = new CapitalParam;
    result->Code = 2012;
    result->Error = error;
    result->BaseCurrency = g_CurrencyServer2Local("CNY");
    RefPtr<SCapitalParam> record = new SCapitalParam;
    record->Margin = margin;
    result->Capitals[g_CurrencyServer2Local("CNY")] = record;
    return result;
}

RefPtr<PositionParam> PositionResult(int error,
                                     const std::string& instrument,
                                     const std::string& orderId) {
    RefPtr<PositionParam> result = new PositionParam;
    result->Code = 2195;
    result->Error = error;
    RefPtr<SPositionInfo> position = new SPositionInfo;
    position->Pos.InstrumentId = instrument;
    SPositionInfo::Detail lot;
    lot.OrderId = orderId;
    lot.Volume = 1;
    position->Open(lot);
    result->Positions.Add(position.get());
    return result;
}

RefPtr<SubmitParam> OrderResult(int error, const std::string& requestId) {
    RefPtr<SubmitParam> result = new SubmitParam;
    result->Code = 2013;
    result->Error = error;
    RefPtr<qvEngine::SSubmitInfo> order = new qvEngine::SSubmitInfo;
    order->RequestId = requestId;
    result->Submits.Add(order.get());
    PositionLegs legs;
    legs.Key.OrderId = "55";
    legs.StopLoss = new WinlossStrategy;
    result->Strategies.push_back(legs);
    qvEngine::Prefill prefill;
    prefill.RequestId = "p1";
    result->Prefills.push_back(prefill);
    return result;
}

TEST_F(CapitalTest, ALoadAppliesEveryPartThatAnswered) {
    node_->GetCapitalMap()[7].Loaded = 0;
    {
        RefPtr<CCalcUsrCapCmd> collector = new CCalcUsrCapCmd(7);
        collector->Update(PositionResult(0, "rb2410", "55").get());
        collector->Update(OrderResult(0, "r1").get());
        collector->Update(CapitalResult(0, 300).get());
    }
    const CapitalEntry& entry = node_->GetCapitalMap()[7];
    EXPECT_EQ(entry.Loaded, 1);
    EXPECT_EQ(entry.BaseCurrency, cny_);
    ASSERT_NE(node_->FindCapital(7, cny_), nullptr);
    EXPECT_EQ(node_->FindCapital(7, cny_)->Margin, 300);
    EXPECT_EQ(node_->FindCapital(7, cny_)->Equity, 300);  // recomputed for an investor client
    EXPECT_NE(node_->FindSubmitInfo(7, "r1"), nullptr);
    ASSERT_EQ(node_->GetWinlossStrategyMap()[7].size(), 1u);
    // The leg's key takes the position that holds a lot of its order.
    EXPECT_EQ(node_->GetWinlossStrategyMap()[7].front().Key.Pos.InstrumentId, "rb2410");
    EXPECT_NE(node_->FindPrefill(7, "p1"), nullptr);
    ASSERT_EQ(sync_.got.size(), 1u);
    EXPECT_EQ(sync_.got[0], std::make_pair(14ul, 7));
}

TEST_F(CapitalTest, AFailedPartLeavesWhatWasThere) {
    Capital(7, usd_).Margin = 42;
    node_->GetSubmitInfos(7).Add(OrderResult(0, "old").get()->Submits.GetAt(0));
    node_->GetPositionInfos(7).Add(PositionResult(0, "old", "").get()->Positions.GetAt(0));
    client_.mode = 1;  // staff client: no recomputation
    {
        RefPtr<CCalcUsrCapCmd> collector = new CCalcUsrCapCmd(7);
        collector->Update(CapitalResult(1, 300).get());
        collector->Update(PositionResult(0, "new", "").get());
        collector->Update(OrderResult(1, "r1").get());
        FeedbackParam timedOut(2013, 1, "请求超时");  // not an order result
        collector->Update(&timedOut);
    }
    EXPECT_EQ(node_->FindCapital(7, usd_)->Margin, 42);
    EXPECT_EQ(node_->FindCapital(7, usd_)->Equity, 0);  // not recomputed
    EXPECT_NE(node_->FindSubmitInfo(7, "old"), nullptr);
    EXPECT_EQ(node_->GetPositionInfos(7).GetAt(0)->Pos.InstrumentId, "new");
    EXPECT_EQ(node_->GetCapitalMap()[7].Loaded, 1);
}

TEST_F(CapitalTest, NothingIsAppliedDuringShutDown) {
    core_->RemoveNode(&client_);
    {
        RefPtr<CCalcUsrCapCmd> collector = new CCalcUsrCapCmd(7);
        collector->Update(CapitalResult(0, 300).get());
    }
    EXPECT_EQ(node_->GetCapitalMap().count(7), 0u);
    EXPECT_TRUE(sync_.got.empty());
    core_->AddNode(NODE_CLIENT_BASE, &client_);
}

// A refresh asks for the rates first, then, once all three answered, for the data.
class RecordingCommands : public TraderCommands {
public:
    RefPtr<hostLib::ICommand> NewUserQuery(int code, int user) override {
        if (missing == code) {
            return nullptr;
        }
        RefPtr<hostLib::ICommand> query = TraderCommands::NewUserQuery(code, user);
        if (!query) {
            query = new StubQuery(code);
        }
        return query;
    }
    struct StubQuery : hostLib::ICommand {
        explicit StubQuery(int code) : code(code) {}
        int ProcessFeedback(Json::Value&) override { return 2; }
        void BuildRequest() override {}
        std::string GetDescription() override { return {}; }
        int code;
    };
    int missing = 0;
};

int CodeOf(const RefPtr<hostLib::ICommand>& command) {
    if (auto* stub = dynamic_cast<RecordingCommands::StubQuery*>(command.get())) {
        return stub->code;
    }
    if (auto* rates = dynamic_cast<CUserRateCmd*>(command.get())) {
        return rates->Code();
    }
    command->BuildRequest();  // the node's own queries: the code their request carries
    return command->GetCmdCode();
}

std::vector<int> Codes(const std::list<RefPtr<hostLib::ICommand>>& commands) {
    std::vector<int> codes;
    for (const auto& c : commands) {
        codes.push_back(CodeOf(c));
    }
    return codes;
}

TEST_F(CapitalTest, ARefreshAsksForRatesThenForData) {
    node_->SetCommands(std::make_unique<RecordingCommands>());
    RefPtr<CCalcUsrCapNewCmd> batch = new CCalcUsrCapNewCmd(7, 0);
    std::list<RefPtr<hostLib::ICommand>> out;
    EXPECT_EQ(batch->NextCommands(4, out), 2);
    EXPECT_EQ(Codes(out), (std::vector<int>{2029, 2020, 2201}));
    out.clear();
    qvEngine::SBasicFeedback commission{2020, 1, "x", 7, ""};
    batch->Update(commission);
    qvEngine::SBasicFeedback margin{2029, 0, "", 7, ""};
    batch->Update(margin);
    EXPECT_EQ(batch->NextCommands(4, out), 2);  // the currency rates are still missing
    EXPECT_TRUE(out.empty());
    FeedbackParam rates(2201, 0, "");
    batch->Update(&rates);
    EXPECT_EQ(batch->NextCommands(4, out), 3);
    EXPECT_EQ(Codes(out), (std::vector<int>{2195, 2013, 2012}));

    RefPtr<CCalcUsrCapNewCmd> skipping =
        new CCalcUsrCapNewCmd(8, CCalcUsrCapNewCmd::PHASE_RATES_DONE);
    out.clear();
    EXPECT_EQ(skipping->NextCommands(4, out), 3);
    EXPECT_EQ(Codes(out), (std::vector<int>{2195, 2013, 2012}));
    EXPECT_TRUE(batch->IsSameAs(RefPtr<CCalcUsrCapNewCmd>(new CCalcUsrCapNewCmd(7, 0)).get()));
    EXPECT_FALSE(batch->IsSameAs(skipping.get()));
}

TEST_F(CapitalTest, ATimedOutOrStoppedRefreshWritesNothing) {
    node_->SetCommands(std::make_unique<RecordingCommands>());
    Capital(7, cny_).Margin = 42;
    node_->GetSubmitInfos(7).Add(OrderResult(0, "old").get()->Submits.GetAt(0));
    node_->GetCapitalMap()[7].Loaded = 0;
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        {
            RefPtr<CCalcUsrCapNewCmd> batch =
                new CCalcUsrCapNewCmd(7, CCalcUsrCapNewCmd::PHASE_RATES_DONE);
            std::list<RefPtr<hostLib::ICommand>> out;
            if (how == 2) {
                static_cast<RecordingCommands&>(node_->Commands()).missing = 2013;
            }
            batch->NextCommands(4, out);
            batch->Update(CapitalResult(0, 300).get());
            batch->Update(OrderResult(0, "new").get());
            if (how == 0) {
                batch->OnCommandTimeout(out.front().get());
            } else if (how == 1) {
                batch->Stop();
            }
            std::list<RefPtr<hostLib::ICommand>> more;
            EXPECT_EQ(batch->NextCommands(4, more), 1);
            EXPECT_TRUE(more.empty());
        }
        EXPECT_EQ(node_->FindCapital(7, cny_)->Margin, 42);
        EXPECT_NE(node_->FindSubmitInfo(7, "old"), nullptr);
        EXPECT_EQ(node_->FindSubmitInfo(7, "new"), nullptr);
        EXPECT_EQ(node_->GetCapitalMap()[7].Loaded, 1);
    }
    EXPECT_EQ(sync_.got.size(), 3u);
}

TEST_F(CapitalTest, ARefreshAppliesWhatAnswered) {
    node_->SetCommands(std::make_unique<RecordingCommands>());
    {
        RefPtr<CCalcUsrCapNewCmd> batch =
            new CCalcUsrCapNewCmd(7, CCalcUsrCapNewCmd::PHASE_RATES_DONE);
        std::list<RefPtr<hostLib::ICommand>> out;
        batch->NextCommands(4, out);
        batch->Update(CapitalResult(0, 300).get());
        batch->Update(OrderResult(0, "new").get());
    }
    EXPECT_EQ(node_->FindCapital(7, cny_)->Margin, 300);
    EXPECT_NE(node_->FindSubmitInfo(7, "new"), nullptr);
}

}  // namespace
}  // namespace qvtrader::test
