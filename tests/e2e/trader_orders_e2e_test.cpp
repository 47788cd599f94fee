// Orders against the simulated gateway and query server across what a user meets: a second run
// of the program that finds orders of an earlier run at log-in, the account actions (clear,
// cancel all, reverse) seen through to their end, and a gateway that drops the link while orders
// wait for their answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "GatewayLogIn.h"
#include "LoopWait.h"
#include "Recorders.h"
#include "TraderSuite.h"
#include "TradingMarket.h"
#include "hostLib/Command.h"
#include "hostLib/TDGUID.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/ProgramFolder.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/trade/OrderRecords.h"

using qvsim::RunLoopUntil;
using qvsim::TextRecorder;
using Strings = std::vector<std::string>;

namespace {

constexpr int kOrdersInvestorId = 880001;
constexpr char kOrdersSessionKey[] = "sk-orders-e2e";

qvEngine::RefPtr<qvEngine::SSubmitInfo> Operation(int offsetFlag,
                                                  const std::string& instrument = "rb2410",
                                                  int direction = qvEngine::TD_BUY) {
    qvEngine::RefPtr<qvEngine::SSubmitInfo> info = new qvEngine::SSubmitInfo;
    info->Initiator = kOrdersInvestorId;
    info->OffsetFlag = offsetFlag;
    info->Pos = qvEngine::SPos(instrument, direction);
    info->VolTotalOriginal = 2;
    info->Price = 3500;
    return info;
}

// The request ids an earlier run of the program handed out: the ids of a separate run, from the
// one after as many as this run has handed out so far, count of them.
Strings EarlierRunIds(int count) {
    const uint64_t skip = hostLib::TDGUID::IssuedCount();
    const std::string command = qvEngine::ProgramFolder() + "/print_request_ids " +
                                std::to_string(skip + static_cast<uint64_t>(count));
    Strings ids;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        return ids;
    }
    char line[64];
    while (std::fgets(line, sizeof line, out) != nullptr) {
        std::string text(line);
        text.erase(text.find_last_not_of('\n') + 1);
        ids.push_back(text);
    }
    pclose(out);
    if (ids.size() > static_cast<size_t>(count)) {
        ids.erase(ids.begin(), ids.end() - count);
    }
    return ids;
}

class TraderOrdersE2E : public qvsim::TraderSuite {
protected:
    void SetUp() override {
        ASSERT_NE(trader_, nullptr);
        market_ = std::make_unique<ScopedFakeMarket>();
        AddTradingInstruments(market_->node());
        trader_->GetPositionInfosMap().clear();
        trader_->GetSubmitInfosMap().clear();
        trader_->GetTradedInfosMap().clear();
    }
    void TearDown() override {
        network_->CloseTradeServer();
        network_->CloseAuthServer();
        network_->CloseQueryServer();
        gateway_.reset();
        query_.reset();
        auth_.reset();
        market_.reset();
    }

    // The query server and a gateway with gatewayArgs sharing the order book's file; the log-in
    // and the gateway authentication.
    void LogIn(Strings gatewayArgs) {
        const std::string run = std::to_string(++runs_);
        const std::string sessions = suite_->Folder() + "/orders-sessions-" + run + ".jsonl";
        const std::string book = suite_->Folder() + "/orders-book-" + run + ".json";
        query_ = qvsim::StartSim(
            "query_server.py",
            {"--rc4-key", qvsim::kDummyRc4Key, "--session-file", sessions, "--book-file", book});
        ASSERT_TRUE(query_);
        gatewayArgs.insert(gatewayArgs.end(), {"--book-file", book});
        ASSERT_NO_FATAL_FAILURE(
            qvsim::LogInTrader({sessions,
                                kOrdersInvestorId,
                                kOrdersSessionKey,
                                gatewayArgs,
                                {"--query-server", "127.0.0.1:" + std::to_string(query_->Port())}},
                               messages_, &gateway_, &auth_));
        ASSERT_NO_FATAL_FAILURE(qvsim::AuthenticateGateway(*gateway_));
    }

    static int runs_;
    std::unique_ptr<ScopedFakeMarket> market_;
    std::unique_ptr<qvsim::CSimProcess> gateway_;
    std::unique_ptr<qvsim::CSimProcess> query_;
    std::unique_ptr<qvsim::CSimProcess> auth_;
    qvsim::LinkMessages messages_;
};

int TraderOrdersE2E::runs_ = 0;

// Orders an earlier run left resting (5 lots of m2409, 2 of them filled) are loaded at log-in
// under that run's request ids; this run's new order, partly filled, is stored beside them and
// its fill is its own: none of the loaded orders is replaced or takes the new one's fill.
TEST_F(TraderOrdersE2E, ASecondRunKeepsTheOrdersOfTheFirstApartFromItsNewOne) {
    constexpr int kResting = 32;
    const Strings earlier = EarlierRunIds(kResting);
    ASSERT_EQ(earlier.size(), static_cast<size_t>(kResting));
    Strings args = {"--fill", "partial", "--fill-lots", "1"};
    for (const std::string& id : earlier) {
        args.insert(args.end(), {"--resting-order", "880001:" + id + ":m2409:0:5:3000:2"});
    }
    ASSERT_NO_FATAL_FAILURE(LogIn(args));

    SUserSyncParam load;
    load.UserId = kOrdersInvestorId;
    load.Flags = USER_DATA_CALC_CAPITAL;
    ASSERT_EQ(trader_->LoadUsersData({load}, nullptr), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] {
        return trader_->GetSubmitInfos(kOrdersInvestorId).GetCount() == kResting;
    })) << query_->Stderr();

    qvEngine::RefPtr<qvEngine::SSubmitInfo> order = Operation(qvEngine::OP_OPEN);
    ASSERT_EQ(trader_->SubmitOperate(order.get(), nullptr), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] {
        const qvEngine::SSubmitInfo* stored =
            trader_->FindSubmitInfo(kOrdersInvestorId, order->RequestId);
        return stored != nullptr && stored->OrderStatus == qvEngine::OS_PART_TRADED;
    })) << gateway_->Stderr();

    EXPECT_EQ(trader_->GetSubmitInfos(kOrdersInvestorId).GetCount(), kResting + 1);
    for (const std::string& id : earlier) {
        SCOPED_TRACE(id);
        const qvEngine::SSubmitInfo* loaded = trader_->FindSubmitInfo(kOrdersInvestorId, id);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Pos.InstrumentId, "m2409");
        EXPECT_EQ(loaded->VolTotalOriginal, 5);
        EXPECT_EQ(loaded->VolRemain, 3);
    }
    const qvEngine::SSubmitInfo* placed =
        trader_->FindSubmitInfo(kOrdersInvestorId, order->RequestId);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->Pos.InstrumentId, "rb2410");
    EXPECT_EQ(placed->VolRemain, 1);
    const qvEngine::TradedInfos& fills = trader_->GetTradedInfos(kOrdersInvestorId);
    ASSERT_EQ(fills.GetCount(), 1);
    EXPECT_EQ(fills.GetAt(0)->OrderLocalId, order->RequestId);
    EXPECT_EQ(fills.GetAt(0)->Pos.InstrumentId, "rb2410");
    EXPECT_EQ(trader_->FindPositionInfo(kOrdersInvestorId, qvEngine::SPos("m2409", 0)), nullptr);
}

// Cancel all, reverse and clear as the gateway reports them (processing, then done or failed,
// without lots): each leaves the store.
TEST_F(TraderOrdersE2E, AccountActionsLeaveTheStoreOnceTheGatewayIsDone) {
    ASSERT_NO_FATAL_FAILURE(LogIn({"--fill", "never", "--position", "880001:m2409:1:today:3:3000",
                                   "--position", "880001:rb2410:1:today:2:3500"}));
    qvEngine::RefPtr<qvEngine::SSubmitInfo> resting = Operation(qvEngine::OP_OPEN);
    ASSERT_EQ(trader_->SubmitOperate(resting.get(), nullptr), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] {
        const qvEngine::SSubmitInfo* stored =
            trader_->FindSubmitInfo(kOrdersInvestorId, resting->RequestId);
        return stored != nullptr && stored->OrderStatus == qvEngine::OS_PENDING;
    })) << gateway_->Stderr();

    const qvEngine::RefPtr<qvEngine::SSubmitInfo> actions[] = {
        Operation(qvEngine::OP_CANCEL_ALL), Operation(qvEngine::OP_REVERSE, "m2409"),
        Operation(qvEngine::OP_CLEAR)};
    for (const auto& action : actions) {
        SCOPED_TRACE(action->OffsetFlag);
        ASSERT_EQ(trader_->SubmitOperate(action.get(), nullptr), CMD_RET_SENT);
        EXPECT_NE(trader_->FindSubmitInfo(kOrdersInvestorId, action->RequestId), nullptr);
        EXPECT_TRUE(RunLoopUntil([&] {
            return trader_->FindSubmitInfo(kOrdersInvestorId, action->RequestId) == nullptr;
        })) << gateway_->Stderr();
    }
    // Cancel all took the resting order out.
    EXPECT_EQ(trader_->FindSubmitInfo(kOrdersInvestorId, resting->RequestId), nullptr);
}

// The gateway drops the link while five orders wait for their answers: each caller hears it in
// its order's text, and the orders stay submitted for the next query to settle.
TEST_F(TraderOrdersE2E, ALinkDroppedWithFiveOrdersWaitingTellsEachCaller) {
    // The gateway authentication, then five orders held unanswered, then the link closes.
    ASSERT_NO_FATAL_FAILURE(LogIn({"--hold", "2001", "--close-after", "6"}));
    TextRecorder callers[5];
    std::vector<qvEngine::RefPtr<qvEngine::SSubmitInfo>> orders;
    for (TextRecorder& caller : callers) {
        orders.push_back(Operation(qvEngine::OP_OPEN));
        ASSERT_EQ(trader_->SubmitOperate(orders.back().get(), &caller), CMD_RET_SENT);
    }
    ASSERT_TRUE(messages_.WaitFor(MSG_LINK_TRADE, LINK_CLOSED));
    EXPECT_TRUE(RunLoopUntil([&] {
        for (const TextRecorder& caller : callers) {
            if (caller.got.empty()) {
                return false;
            }
        }
        return true;
    }));
    std::set<std::string> ids;
    for (size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(callers[i].got.size(), 1u);
        const std::string& text = callers[i].got[0];
        EXPECT_EQ(text.rfind("下单: 买入 RB2410 开仓 2手 价格 3500 投机\r\n\r\n未收到应答: ", 0),
                  0u)
            << text;
        EXPECT_NE(text.find(hostLib::kLinkLostText), std::string::npos) << text;
        const qvEngine::SSubmitInfo* stored =
            trader_->FindSubmitInfo(kOrdersInvestorId, orders[i]->RequestId);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->OrderStatus, qvEngine::OS_SUBMITTED);
        ids.insert(orders[i]->RequestId);
    }
    EXPECT_EQ(ids.size(), 5u);
}

}  // namespace
