// The gateway's answers to operations and to the cancellation of pending orders, and the stores
// brought to the state of a cancelled order.
#include <gtest/gtest.h>

#include "FeedbackRecorder.h"
#include "OrderFixture.h"
#include "hostLib/CommandLinks.h"
#include "orders/OrderCancellation.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/trade/OrderRecords.h"

namespace qvtrader::test {
namespace {

using qvEngine::RefPtr;
using qvEngine::SSubmitInfo;
using Syncs = std::vector<std::pair<unsigned long, int>>;

class AnswerTest : public OrderFixture {
protected:
    // Sends info with the text recorder attached; the request sent.
    Json::Value Submit(SSubmitInfo* info) {
        sent_.clear();
        EXPECT_EQ(node_->SubmitOperate(info, &texts_), CMD_RET_SENT);
        return Sent().empty() ? Json::Value() : Sent()[0].Request;
    }
    TextRecorder texts_;
};

TEST_F(AnswerTest, ARefusedOrderShowsTheOrderAndTheReasonAndLeavesTheStore) {
    struct SCase {
        const char* Name;
        RefPtr<SSubmitInfo> Info;
        const char* Text;
    };
    RefPtr<SSubmitInfo> foreign = Order(qvEngine::OP_OPEN, "cl2412");
    RefPtr<SSubmitInfo> closeYesterday = Order(qvEngine::OP_CLOSE);
    closeYesterday->Pos = qvEngine::SPos("rb2410", qvEngine::TD_BUY, 1, qvEngine::AIM_HEDGE);
    closeYesterday->IsLimit = 0;
    RefPtr<SSubmitInfo> closeShortOnDce = Order(qvEngine::OP_CLOSE, "m2409", qvEngine::TD_SELL);
    const SCase cases[] = {
        {"domestic open", Order(qvEngine::OP_OPEN),
         "下单: 买入 RB2410 开仓 3手 价格 3500 投机\r\n\r\n失败！原因: 资金不足"},
        {"foreign open", foreign, "下单: 买入 CL2412 3手 价格 35.00\r\n\r\n失败！原因: 资金不足"},
        {"close of yesterday's long on exchange 1", closeYesterday,
         "下单: 卖出 RB2410 平昨 3手 价格 市价 套保\r\n\r\n失败！原因: 资金不足"},
        {"close of a short on another exchange", closeShortOnDce,
         "下单: 买入 M2409 平仓 3手 价格 3500 投机\r\n\r\n失败！原因: 资金不足"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        texts_.got.clear();
        const Json::Value request = Submit(c.Info.get());
        ASSERT_NE(node_->FindSubmitInfo(7, c.Info->RequestId), nullptr);
        sync_.got.clear();
        Answer(request, R"([10001,"资金不足"])");
        EXPECT_EQ(texts_.got, std::vector<std::string>{c.Text});
        EXPECT_EQ(node_->FindSubmitInfo(7, c.Info->RequestId), nullptr);
        // A close order may have frozen lots: the positions are told too.
        const unsigned told = c.Info->OffsetFlag == qvEngine::OP_CLOSE
                                  ? TRADE_SYNC_POSITION | TRADE_SYNC_SUBMIT
                                  : TRADE_SYNC_SUBMIT;
        EXPECT_EQ(sync_.got, (Syncs{{told, 7}}));
        EXPECT_EQ(manager_->PendingCount(), 0u);
    }

    // An order no longer in the store: the reason alone.
    texts_.got.clear();
    RefPtr<SSubmitInfo> gone = Order(qvEngine::OP_OPEN);
    const Json::Value request = Submit(gone.get());
    node_->GetSubmitInfos(7).Clear();
    Answer(request, R"([10001,"资金不足"])");
    EXPECT_EQ(texts_.got, std::vector<std::string>{"资金不足"});
}

TEST_F(AnswerTest, OnlyStatus10001RefusesAnOperation) {
    RefPtr<SSubmitInfo> info = Order(qvEngine::OP_OPEN);
    const Json::Value request = Submit(info.get());
    Answer(request, R"([10000])");
    EXPECT_TRUE(texts_.got.empty());
    EXPECT_NE(node_->FindSubmitInfo(7, info->RequestId), nullptr);
    EXPECT_EQ(manager_->PendingCount(), 0u);
}

TEST_F(AnswerTest, ARefusedAccountOperationLeavesTheStoreAndTheObserversHearIt) {
    RefPtr<SSubmitInfo> info = Order(qvEngine::OP_CLEAR);
    const Json::Value request = Submit(info.get());
    sync_.got.clear();
    Answer(request, R"([10001,"非交易时间"])");
    EXPECT_EQ(texts_.got, std::vector<std::string>{"清仓\r\n\r\n 失败！原因:非交易时间"});
    EXPECT_EQ(node_->FindSubmitInfo(7, info->RequestId), nullptr);
    EXPECT_EQ(sync_.got, (Syncs{{TRADE_SYNC_SUBMIT, 7}}));
}

TEST_F(AnswerTest, RefusedEditsAndFailedCancellationsShowTheReason) {
    RefPtr<SSubmitInfo> edit = Order(qvEngine::OP_OPEN);
    edit->Kind = qvEngine::SK_STRATEGY;
    edit->SubKind = 2;
    Answer(Submit(edit.get()), R"([10001,"策略不存在"])");
    EXPECT_EQ(texts_.got, std::vector<std::string>{"策略不存在"});

    RefPtr<SSubmitInfo> cancel = Order(qvEngine::OP_CANCEL);
    cancel->EntryOrderRef = "9007199254740993";
    texts_.got.clear();
    Answer(Submit(cancel.get()), R"([10000])");
    EXPECT_TRUE(texts_.got.empty());
    for (const char* answer : {R"([10001,"委托已成交"])", R"([10002,"委托已成交"])"}) {
        texts_.got.clear();
        Answer(Submit(cancel.get()), answer);
        EXPECT_EQ(texts_.got,
                  std::vector<std::string>{"撤单失败\n单号:9007199254740993\n原因:委托已成交"});
    }
}

// Operations whose link closed before the answer: each caller hears the end in its operation's
// own text form; the stored orders stay submitted for a return or the next query to settle.
TEST_F(AnswerTest, OperationsWithoutAnAnswerTellTheirCallersAndStayPending) {
    RefPtr<SSubmitInfo> open = Order(qvEngine::OP_OPEN);
    RefPtr<SSubmitInfo> clear = Order(qvEngine::OP_CLEAR);
    RefPtr<SSubmitInfo> cancel = Order(qvEngine::OP_CANCEL);
    cancel->EntryOrderRef = "9007199254740993";
    RefPtr<SSubmitInfo> edit = Order(qvEngine::OP_OPEN);
    edit->Kind = qvEngine::SK_STRATEGY;
    edit->SubKind = 2;
    const std::string lost = std::string(hostLib::kLinkLostText) + " 交易服务器";
    struct Case {
        RefPtr<SSubmitInfo> info;
        std::string text;
        bool stored;
    };
    const Case cases[] = {
        {open, "下单: 买入 RB2410 开仓 3手 价格 3500 投机\r\n\r\n未收到应答: " + lost, true},
        {clear, "清仓\r\n\r\n未收到应答: " + lost, true},
        {cancel, "撤单\n单号:9007199254740993\n未收到应答: " + lost, false},
        {edit, "修改委托单\r\n\r\n未收到应答: " + lost, false},
    };
    std::vector<std::unique_ptr<TextRecorder>> callers;
    for (const Case& c : cases) {
        callers.push_back(std::make_unique<TextRecorder>());
        ASSERT_EQ(node_->SubmitOperate(c.info.get(), callers.back().get()), CMD_RET_SENT);
    }
    ASSERT_EQ(manager_->PendingCount(), 4u);
    manager_->EndCommandsOfLink(hostLib::CMD_LINK_TRADE, "交易服务器");
    EXPECT_EQ(manager_->PendingCount(), 0u);
    for (size_t i = 0; i < callers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(callers[i]->got, std::vector<std::string>{cases[i].text});
        const SSubmitInfo* stored = node_->FindSubmitInfo(7, cases[i].info->RequestId);
        EXPECT_EQ(stored != nullptr, cases[i].stored);
        if (stored != nullptr) {
            EXPECT_EQ(stored->OrderStatus, qvEngine::OS_SUBMITTED);
        }
    }
}

TEST_F(AnswerTest, CancellingPendingOrdersSendsTheIdsInTextOrderAndAppliesTheAnswer) {
    for (const char* id : {"101", "102", "201"}) {
        RefPtr<SSubmitInfo> order = new SSubmitInfo;
        order->RequestId = id;
        order->Initiator = id[0] == '1' ? 7 : 8;
        node_->GetSubmitInfos(order->Initiator).Add(order.get());
    }
    FeedbackRecorder observer;
    const std::set<std::string> ids = {"7", "12", "9007199254740993"};
    ASSERT_EQ(node_->CancelPendingOrders(ids, &observer), CMD_RET_SENT);
    ASSERT_EQ(Sent().size(), 1u);
    const Json::Value& request = Sent()[0].Request;
    EXPECT_EQ(request[0].asInt(), 2219);
    EXPECT_EQ(qvEngine::JsonText::Write(request[3]), "[12,7,9007199254740993]");

    node_->AddTradeSyncObserver(&sync_, TRADE_SYNC_SUBMIT);
    Answer(request,
           R"([[10000,[[101,7],[201,8],[999,8]]],[10001,[[9007199254740993,7,"已成交"]]]])");
    ASSERT_EQ(observer.got.size(), 1u);
    auto* param = dynamic_cast<CancelPendingOrderParam*>(observer.got[0].get());
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->Code, 2219);
    EXPECT_EQ(param->Error, 1);
    EXPECT_EQ(param->Failed, (std::map<std::string, std::string>{{"9007199254740993", "已成交"}}));
    EXPECT_EQ(node_->FindSubmitInfo(7, "101"), nullptr);
    EXPECT_NE(node_->FindSubmitInfo(7, "102"), nullptr);
    EXPECT_EQ(node_->FindSubmitInfo(8, "201"), nullptr);
    // Each withdrawn order is shown cancelled before it leaves.
    const unsigned kEnd = TRADE_SYNC_SUBMIT_END | TRADE_SYNC_SUBMIT;
    EXPECT_EQ(sync_.got,
              (Syncs{{kEnd, 7}, {kEnd, 8}, {TRADE_SYNC_SUBMIT, 7}, {TRADE_SYNC_SUBMIT, 8}}));

    // A refusal: the server's text, no store change.
    sent_.clear();
    ASSERT_EQ(node_->CancelPendingOrders({"102"}, &observer), CMD_RET_SENT);
    Answer(Sent()[0].Request, R"([10001,"不在交易时间"])");
    ASSERT_EQ(observer.got.size(), 2u);
    EXPECT_EQ(observer.got[1]->Error, 1);
    EXPECT_EQ(observer.got[1]->Text, "不在交易时间");
    EXPECT_NE(node_->FindSubmitInfo(7, "102"), nullptr);

    // An id that is no number sends nothing.
    sent_.clear();
    EXPECT_EQ(node_->CancelPendingOrders({"12", "abc"}, &observer), CMD_RET_DISCONNECTED);
    EXPECT_TRUE(Sent().empty());
}

class CancellationTest : public OrderFixture {
protected:
    SSubmitInfo* Stored(const std::string& requestId, int offsetFlag, int status) {
        RefPtr<SSubmitInfo> order = Order(offsetFlag);
        order->RequestId = requestId;
        order->Id = "5" + requestId;
        order->OrderStatus = status;
        order->VolRemain = 2;
        node_->GetSubmitInfos(7).Add(order.get());
        return order.get();
    }
};

TEST_F(CancellationTest, AnOpenOrderLeavesTheStoreByItsState) {
    struct SCase {
        int Status;
        bool Removed;
        Syncs Told;
    };
    const unsigned kEnd = TRADE_SYNC_SUBMIT_END | TRADE_SYNC_SUBMIT;
    const SCase cases[] = {
        {qvEngine::OS_PENDING, true, {{kEnd, 7}, {TRADE_SYNC_SUBMIT, 7}}},
        {qvEngine::OS_PART_TRADED, true, {{kEnd, 7}, {TRADE_SYNC_SUBMIT, 7}}},
        {qvEngine::OS_SUBMITTED, true, {{kEnd, 7}, {TRADE_SYNC_SUBMIT, 7}}},
        {qvEngine::OS_TRADED, false, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Status);
        node_->GetSubmitInfos(7).Clear();
        SSubmitInfo* order = Stored("1", qvEngine::OP_OPEN, c.Status);
        SetUserWinlossStrategies(new WinlossStrategy, nullptr, 7, {order->Pos, order->Id});
        sync_.got.clear();
        OnOpenOrderCancelled(7, "1");
        EXPECT_EQ(node_->FindSubmitInfo(7, "1") == nullptr, c.Removed);
        EXPECT_EQ(sync_.got, c.Told);
        EXPECT_TRUE(node_->GetWinlossStrategyMap()[7].empty());  // the order's legs are dropped
    }

    // A conditional order is not in the store: it leaves the conditional orders.
    qvEngine::Prefill prefill;
    prefill.RequestId = "c1";
    AddUserPrefill(7, prefill);
    sync_.got.clear();
    OnOpenOrderCancelled(7, "c1");
    EXPECT_TRUE(node_->GetPrefills(7).empty());
    EXPECT_EQ(sync_.got, (Syncs{{TRADE_SYNC_STRATEGY, 7}}));
}

TEST_F(CancellationTest, ACloseOrderReleasesWhatItFroze) {
    RefPtr<qvEngine::SPositionInfo> position =
        new qvEngine::SPositionInfo(qvEngine::SPos("rb2410", qvEngine::TD_BUY));
    position->FrozenVolume = 3;
    for (const char* no : {"c-1", "c-2"}) {
        qvEngine::SPositionInfo::Detail lot;
        lot.ContractNo = no;
        lot.Volume = 4;
        lot.FrozenVolume = 1;
        position->Open(lot);
    }
    node_->GetPositionInfos(7).Add(position.get());
    Stored("1", qvEngine::OP_CLOSE, qvEngine::OS_PENDING);
    RtnSubmit rtn;
    rtn.RequestId = "1";
    rtn.EntryContracts = {{"c-2", 1}, {"c-9", 1}};
    OnCloseOrderCancelled(7, rtn);
    EXPECT_EQ(position->FrozenVolume, 1);  // 3 less the order's 2 remaining lots
    EXPECT_EQ(position->Details[0].FrozenVolume, 1);
    EXPECT_EQ(position->Details[1].FrozenVolume, 0);
    EXPECT_EQ(node_->FindSubmitInfo(7, "1"), nullptr);
    const unsigned kEnd = TRADE_SYNC_SUBMIT_END | TRADE_SYNC_SUBMIT;
    EXPECT_EQ(sync_.got, (Syncs{{kEnd, 7}, {TRADE_SYNC_POSITION | TRADE_SYNC_SUBMIT, 7}}));

    // Releasing more than is frozen frees what is there.
    Stored("2", qvEngine::OP_CLOSE, qvEngine::OS_REPORTED);
    rtn.RequestId = "2";
    rtn.EntryContracts = {{"c-1", 5}};
    OnCloseOrderCancelled(7, rtn);
    EXPECT_EQ(position->FrozenVolume, 0);
    EXPECT_EQ(position->Details[0].FrozenVolume, 0);
}

// A modification waits for its order in the cancelled state: every cancelled open or close order
// is shown in it, with the end-of-order notice, while it is still in the store.
TEST_F(CancellationTest, EveryCancelledOrderIsShownCancelledBeforeItLeaves) {
    class StateWatcher : public qvEngine::ITradeSyncObserver {
    public:
        explicit StateWatcher(qvTraderImpl& node) : node_(node) {}
        void Update(unsigned long kinds, int user) override {
            if ((kinds & TRADE_SYNC_SUBMIT_END) != 0) {
                const SSubmitInfo* order = node_.FindSubmitInfo(user, "1");
                seen.push_back(order != nullptr ? order->OrderStatus : -100);
            }
        }
        qvTraderImpl& node_;
        std::vector<int> seen;
    };
    struct SCase {
        int Offset;
        int Status;
    };
    const SCase cases[] = {
        {qvEngine::OP_OPEN, qvEngine::OS_SUBMITTED},    {qvEngine::OP_OPEN, qvEngine::OS_REPORTED},
        {qvEngine::OP_CLOSE, qvEngine::OS_SUBMITTED},   {qvEngine::OP_CLOSE, qvEngine::OS_PENDING},
        {qvEngine::OP_CLOSE, qvEngine::OS_PART_TRADED},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Offset * 100 + c.Status);
        StateWatcher watcher(*node_);
        node_->AddTradeSyncObserver(&watcher, TRADE_SYNC_SUBMIT);
        Stored("1", c.Offset, c.Status);
        RtnSubmit rtn;
        rtn.RequestId = "1";
        if (c.Offset == qvEngine::OP_OPEN) {
            OnOpenOrderCancelled(7, "1");
        } else {
            OnCloseOrderCancelled(7, rtn);
        }
        node_->RemoveTradeSyncObserver(&watcher, static_cast<unsigned>(-1));
        EXPECT_EQ(watcher.seen, std::vector<int>{qvEngine::OS_CANCELLED});
        EXPECT_EQ(node_->FindSubmitInfo(7, "1"), nullptr);
    }
}

}  // namespace
}  // namespace qvtrader::test
