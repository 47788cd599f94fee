// Settlement statements and fee templates end to end: the time, network, client-base and trader
// plug-ins loaded through the registry; a log-in against the simulated authentication server that
// names the simulated gateway and query server; the gateway authentication; then the statement
// list, its confirmation and the statement query (over the query link, in parts), and the
// commission and margin templates from create to apply, with users the gateway refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "FakeMarketNode.h"
#include "GatewayLogIn.h"
#include "LoopWait.h"
#include "TraderSuite.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/trade/TemplateResults.h"
#include "settlement/SettlementHtml.h"

using qvsim::CSimProcess;
using qvsim::kDummyRc4Key;
using qvsim::RunLoopUntil;
using qvsim::StartSim;

namespace {

constexpr int kInvestorId = 880001;
constexpr char kSessionKey[] = "sk-settle-e2e";

class BasicRecorder : public qvEngine::IBasicFeedbackObserver {
public:
    void Update(qvEngine::SBasicFeedback& feedback) override { got.push_back(feedback); }
    // Waits for the next feedback and hands it out.
    qvEngine::SBasicFeedback Next() {
        const size_t want = seen_ + 1;
        EXPECT_TRUE(RunLoopUntil([&] { return got.size() >= want; }));
        if (got.size() < want) {
            qvEngine::SBasicFeedback none;
            none.result = -2;  // nothing came
            return none;
        }
        return got[seen_++];
    }
    std::vector<qvEngine::SBasicFeedback> got;

private:
    size_t seen_ = 0;
};

class ResultRecorder : public qvEngine::IFeedbackObserver {
public:
    void Update(FeedbackParam* param) override { got.emplace_back(param); }
    template <typename T>
    T* Next() {
        const size_t want = seen_ + 1;
        EXPECT_TRUE(RunLoopUntil([&] { return got.size() >= want; }));
        return got.size() >= want ? dynamic_cast<T*>(got[seen_++].get()) : nullptr;
    }
    std::vector<qvEngine::RefPtr<FeedbackParam>> got;

private:
    size_t seen_ = 0;
};

class SettlementE2E : public qvsim::TraderSuite {
protected:
    void SetUp() override {
        ASSERT_NE(trader_, nullptr);
        const std::string sessions = suite_->Folder() + "/settle-sessions.jsonl";
        query_ =
            StartSim("query_server.py", {"--rc4-key", kDummyRc4Key, "--session-file", sessions});
        ASSERT_TRUE(query_);
        ASSERT_NO_FATAL_FAILURE(
            qvsim::LogInTrader({sessions,
                                kInvestorId,
                                kSessionKey,
                                {"--apply-refuse", "7=额度不足", "--fee-answers", FeeAnswers()},
                                {"--query-server", "127.0.0.1:" + std::to_string(query_->Port())}},
                               messages_, &gateway_, &auth_));
        ASSERT_NO_FATAL_FAILURE(qvsim::AuthenticateGateway(*gateway_));
    }
    void TearDown() override {
        qvCore::Instance()->RemoveNode(&market_);
        network_->CloseTradeServer();
        network_->CloseAuthServer();
        gateway_.reset();
        query_.reset();
        auth_.reset();
    }

    // The gateway's currency rates of user 5: one US dollar is 7.25 yuan.
    std::string FeeAnswers() {
        const std::string path = suite_->Folder() + "/settle-fee-answers.json";
        std::ofstream(path) << R"({"2201": {"5": [10000, [{"base_currency": "CNY",)"
                               R"( "details": [["USD", 7.25]]}]]}})";
        return path;
    }

    // Every frame the gateway read was answered without a complaint about its shape.
    void ExpectCleanRequests(const CSimProcess& server) {
        for (const Json::Value& frame : server.Records("frame")) {
            EXPECT_FALSE(frame.isMember("errors")) << frame.toStyledString();
        }
    }

    FakeMarketNode market_;
    std::unique_ptr<CSimProcess> gateway_;
    std::unique_ptr<CSimProcess> query_;
    std::unique_ptr<CSimProcess> auth_;
    qvsim::LinkMessages messages_;
};

TEST_F(SettlementE2E, AStatementIsFetchedConfirmedAndQueriedInParts) {
    BasicRecorder observer;
    ASSERT_EQ(trader_->QuerySettlementList(5, &observer), CMD_RET_SENT);
    qvEngine::SBasicFeedback heard = observer.Next();
    EXPECT_EQ(heard.code, 2069);
    EXPECT_EQ(heard.result, 0);
    const SettlementList& list = trader_->GetSettlementList();
    EXPECT_EQ(list.HasStatement, 1);
    EXPECT_EQ(list.UserId, 5u);
    EXPECT_EQ(list.SettledInitCap, 4999965262);  // beyond 32 bits
    EXPECT_EQ(list.WinByPosition, -97000);
    EXPECT_EQ(list.Trades.size(), 4u);
    EXPECT_EQ(list.Positions.size(), 2u);
    EXPECT_EQ(network_->GetMandatoryInfo()->InvestorId, kInvestorId);

    ASSERT_EQ(trader_->ConfirmSettlement(-1, &observer), CMD_RET_SENT);
    heard = observer.Next();
    EXPECT_EQ(heard.code, 2070);
    EXPECT_EQ(heard.result, 0);
    ASSERT_EQ(trader_->QuerySettlementList(5, &observer), CMD_RET_SENT);
    EXPECT_EQ(observer.Next().result, 0);
    EXPECT_EQ(list.HasStatement, 0);  // nothing waits once confirmed
    ExpectCleanRequests(*gateway_);

    ResultRecorder statements;
    SSettlementQuery query;
    query.Currency = 1;
    query.FromDay = "2024-06-01";
    query.ToDay = "2024-06-30";
    ASSERT_EQ(trader_->QuerySettlements(query, &statements), CMD_RET_SENT);
    const auto* result = statements.Next<QrySettlementsParam>();
    ASSERT_NE(result, nullptr) << query_->Stderr();
    EXPECT_EQ(result->Error, 0) << result->Text;
    ASSERT_EQ(result->Settlements.size(), 3u);
    EXPECT_EQ(result->Settlements.front()->TradingDay, 1717344000u);  // 2024-06-03 at UTC+8
    EXPECT_EQ(result->Settlements.front()->Type, 1);
    EXPECT_EQ(result->Settlements.front()->Positions[0]->OriginCost, 3651);
    const std::vector<Json::Value> frames = query_->Records("frame");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]["type"].asInt(), 105);
    EXPECT_EQ(frames[0]["investor_id"].asInt(), kInvestorId);
    ExpectCleanRequests(*query_);
}

// The waiting statement as the trader node reads it with the user's rates and the instruments'
// decimals, rendered with the template the build places beside the program.
TEST_F(SettlementE2E, TheWaitingStatementIsReadAndRendered) {
    market_.AddInstrument(
        "rb2410", {.ExchangeId = "SHFE", .ProductCode = "rb", .Currency = 0, .Decimals = 0});
    market_.AddInstrument(
        "cl2405", {.ExchangeId = "NYMEX", .ProductCode = "CL", .Currency = 1, .Decimals = 2});
    market_.AddVariety("rb", {.ExchangeId = "SHFE"});
    market_.AddVariety("CL", {.ExchangeId = "NYMEX"});
    qvCore::Instance()->AddNode(NODE_MARKET, &market_);
    SUserSyncParam rates;
    rates.UserId = 5;
    rates.Flags = USER_DATA_EXCHANGE_RATE;
    ASSERT_EQ(trader_->LoadUserData(&rates, nullptr), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return trader_->GetExchangeRate(5, 1) == 7.25; }))
        << gateway_->Stderr();
    BasicRecorder observer;
    ASSERT_EQ(trader_->QuerySettlementList(5, &observer), CMD_RET_SENT);
    ASSERT_EQ(observer.Next().result, 0);
    const SettlementList& list = trader_->GetSettlementList();
    ASSERT_EQ(list.Trades.size(), 4u);
    ASSERT_EQ(list.Positions.size(), 2u);

    settlement::CSettlementDoc doc;
    ASSERT_TRUE(settlement::BuildSettlementHtml(list, "岫澜期货", doc));
    const std::string page = doc.Document();
    const char* shown[] = {
        "<td>2024-03-05</td>",                   // the trading day as its date
        "<td>SHFE</td><td>rb2410</td>",          // a trade of a domestic exchange
        "<td align=\"right\">3650</td>",         // whole prices
        "<td>JINWAI</td><td>cl2405</td>",        // a trade of an outside exchange
        "<td align=\"right\">75.12</td>",        // prices in hundredths
        "<td align=\"right\">54462.00</td>",     // the USD position's yuan margin
        "<td align=\"right\">7.2500</td></tr>",  // its rate
        "<td align=\"right\">1.0000</td></tr>",  // the yuan lines' rate
        "<td align=\"right\">58112.00</td>",     // the margin total in yuan
        "<td>20240305</td><td>--</td>",          // positions of the list carry no time
        "<span class=\"red\">1087.50</span>",    // 15000 x 7.25: the converted win
    };
    for (const char* text : shown) {
        EXPECT_NE(page.find(text), std::string::npos) << text;
    }
}

TEST_F(SettlementE2E, TemplatesAreCreatedChangedAppliedAndDeleted) {
    BasicRecorder basic;
    ResultRecorder results;

    // Commission: create, list, change, apply to three users (one refused), delete.
    qvEngine::RefPtr<CommissionOperate> commission = new CommissionOperate;
    commission->Template = new CommissionTmpl;
    commission->Template->Name = "标准手续费";
    CommissionUnit* perLot = FindOrAddCommissionUnit(commission->Template->Details["CU"], 1);
    perLot->Values[0][0] = 0.5;
    ASSERT_EQ(trader_->OperateCommissionTmpl(commission.get(), &basic), CMD_RET_SENT);
    qvEngine::SBasicFeedback heard = basic.Next();
    ASSERT_EQ(heard.result, 0) << heard.text;
    const int commissionId = heard.value;
    ASSERT_EQ(trader_->QueryCommissionTmpls(&basic), CMD_RET_SENT);
    ASSERT_EQ(basic.Next().result, 0);
    ASSERT_EQ(trader_->GetCommissionTmpls().count(commissionId), 1u);
    const CommissionTmpl& listed = *trader_->GetCommissionTmpls()[commissionId];
    EXPECT_EQ(listed.Name, "标准手续费");
    const CommissionUnit* unit = FindCommissionUnit(listed.Details.at("CU"), 1);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->Values[0][0], 0.5);  // sent as it is, not as zero

    commission->Operation = TEMPLATE_OP_UPDATE;
    commission->TemplateId = commissionId;
    commission->Template->Desc = "已修改";
    ASSERT_EQ(trader_->OperateCommissionTmpl(commission.get(), &basic), CMD_RET_SENT);
    EXPECT_EQ(basic.Next().result, 0);
    EXPECT_EQ(trader_->GetCommissionTmpls()[commissionId]->Desc, "已修改");

    trader_->GetUserCommissions()[5] = new UserCommission;
    ASSERT_EQ(trader_->ApplyCommissionTmpl(commissionId, {}, {5, 6, 7}, &results), CMD_RET_SENT);
    const auto* applied = results.Next<CommissionApplyParam>();
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(applied->Error, 1);
    EXPECT_EQ(applied->FailedUsers, (std::map<int, std::string>{{7, "额度不足"}}));
    EXPECT_EQ(trader_->GetUserCommissions()[5]->TemplateId, commissionId);
    ASSERT_EQ(trader_->QueryCommissionChangeUsers(&results), CMD_RET_SENT);
    const auto* changed = results.Next<CommissionChangeParam>();
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->Users, (std::set<int>{5, 6}));

    commission->Operation = TEMPLATE_OP_DELETE;
    ASSERT_EQ(trader_->OperateCommissionTmpl(commission.get(), &basic), CMD_RET_SENT);
    EXPECT_EQ(basic.Next().result, 0);
    EXPECT_EQ(trader_->GetCommissionTmpls().count(commissionId), 0u);

    // Margin: the same round through the one operation command.
    qvEngine::RefPtr<MarginOperate> margin = new MarginOperate;
    margin->Template = new MarginTmpl;
    margin->Template->Name = "保证金";
    margin->Template->Details["RB"] = new MarginUnit;
    margin->Template->Details["RB"]->Values[0][1][0] = 0.1;
    ASSERT_EQ(trader_->OperateMarginTmpl(margin.get(), &basic), CMD_RET_SENT);
    heard = basic.Next();
    ASSERT_EQ(heard.result, 0);
    EXPECT_EQ(heard.extra, "保证金");
    margin->Template->Id = heard.value;
    ASSERT_EQ(trader_->QueryMarginTmpls(&basic), CMD_RET_SENT);
    ASSERT_EQ(basic.Next().result, 0);
    ASSERT_EQ(trader_->GetMarginTmpls().count(heard.value), 1u);
    EXPECT_EQ(trader_->GetMarginTmpls()[heard.value]->Details.at("RB")->Values[0][1][0], 0.1);

    margin->Operation = TEMPLATE_OP_UPDATE;
    margin->Template->Desc = "改";
    ASSERT_EQ(trader_->OperateMarginTmpl(margin.get(), &basic), CMD_RET_SENT);
    EXPECT_EQ(basic.Next().result, 0);
    ASSERT_EQ(trader_->ApplyMarginTmpl(heard.value, {}, {7}, &results), CMD_RET_SENT);
    const auto* marginApplied = results.Next<MarginApplyParam>();
    ASSERT_NE(marginApplied, nullptr);
    EXPECT_EQ(marginApplied->Error, 1);
    EXPECT_EQ(marginApplied->Text, "额度不足");
    margin->Operation = TEMPLATE_OP_DELETE;
    margin->TemplateId = heard.value;
    ASSERT_EQ(trader_->OperateMarginTmpl(margin.get(), &basic), CMD_RET_SENT);
    EXPECT_EQ(basic.Next().result, 0);
    EXPECT_TRUE(trader_->GetMarginTmpls().empty());
    ExpectCleanRequests(*gateway_);
}

}  // namespace
