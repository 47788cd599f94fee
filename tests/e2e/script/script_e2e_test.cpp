// The trading-program service node end to end: after the log-in through the simulated gateway, each
// operation's request as the gateway read it and the answer record the observer receives; the
// paged answers; the program cache; a list the gateway never answers; the service's pushes beside
// the trader node's; and the module unloaded after a log-in.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "GatewaySuite.h"
#include "LoopWait.h"
#include "ProgramHeader.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvClientMisc.h"
#include "qvEngine/nodes/qvScript.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"

namespace {

using qvEngine::RefPtr;
using qvEngine::SPTrader;
using qvsim::RunLoopUntil;

constexpr char kSessionKey[] = "sk-script-e2e";

class RecordKeeper : public qvEngine::IFeedbackObserver {
public:
    void Update(FeedbackParam* param) override { got.emplace_back(param); }
    std::vector<RefPtr<FeedbackParam>> got;
};

// The script notices and the trader node's server texts, copied as they arrive.
class NoticeKeeper : public qvEngine::MsgObserver {
public:
    struct SNotice {
        unsigned Msg;
        uintptr_t SubCode;
        intptr_t Number;
        std::string Text;
        int DayValue;
    };
    NoticeKeeper() {
        qvEngine::MessageMgr::Instance()->Reg(this, MSG_SCRIPT_NOTICE);
        qvEngine::MessageMgr::Instance()->Reg(this, MSG_SERVER_TEXT);
    }
    ~NoticeKeeper() override { qvEngine::MessageMgr::Instance()->UnReg(this); }
    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override {
        SNotice n{msg, wParam, lParam, {}, 0};
        if (msg == MSG_SERVER_TEXT) {
            n.Text = reinterpret_cast<const char*>(wParam);
        } else if (wParam == SCRIPT_TEXT || wParam == SCRIPT_TIMED_TEXT ||
                   wParam == SCRIPT_BACKTEST_TEXT) {
            n.Text = reinterpret_cast<const char*>(lParam);
        } else if (wParam == SCRIPT_DAY_VALUE) {
            const auto* day = reinterpret_cast<const qvEngine::SPTraderDayValue*>(lParam);
            n.Text = day->Text + " " + day->Date;
            n.DayValue = day->Value;
        }
        got.push_back(n);
        return 1;
    }
    std::vector<SNotice> got;
};

class ScriptE2E : public qvsim::GatewaySuite {
protected:
    static void SetUpTestSuite() {
        StartModules({"libqvTime.so", "libqvNetwork.so", "libqvClientBase.so", "libqvTrader.so",
                      "libqvClientMisc.so", "libqvScript.so"});
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GatewaySuite::SetUp());
        script_ = qvGetNode<qvScript>(NODE_SCRIPT);
        ASSERT_NE(script_, nullptr);
    }
    void LogIn(std::vector<std::string> args) { GatewaySuite::LogIn(std::move(args), kSessionKey); }

    // The bodies of the service's requests the gateway read, in order.
    std::vector<Json::Value> ProgramRequests() const {
        std::vector<Json::Value> bodies;
        for (const Json::Value& frame : gateway_->Records("frame")) {
            const Json::Value& request = frame["json"];
            if (request.isArray() && request[0].isInt() && request[0].asInt() >= 4501 &&
                request[0].asInt() <= 4520) {
                bodies.push_back(request);
            }
        }
        return bodies;
    }

    qvScript* script_ = nullptr;
};

Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(qvEngine::JsonText::Parse(text, &value)) << text;
    return value;
}

template <typename T>
T* As(const RecordKeeper& keeper, size_t index = 0) {
    return index < keeper.got.size() ? keeper.got[index]->As<T>() : nullptr;
}

TEST_F(ScriptE2E, OperationsRequestsAndAnswerRecords) {
    const std::string data = suite_->Folder() + "/program-data.json";
    std::ofstream(data) << "{\"logs\":{\"*\":[\"a\\nb\",\"c\\n\",\"d\"]}}";
    ASSERT_NO_FATAL_FAILURE(LogIn({"--program-page-size", "2", "--program-data", data}));

    SPTrader first;
    first.file = "ma.lua";
    first.author = "张\"三\\";
    first.name = "均线";
    first.runInterval = 60;
    first.code = "function OnBar()\nend\n";
    std::string firstText;
    script::ComposeHeader(first, &firstText);
    SPTrader second = first;
    second.file = "b.lua";
    second.name = "突破";
    second.runInterval = -1;
    SPTrader changed = second;
    changed.id = 2;
    changed.file = "c.lua";
    changed.logLevel = 3;
    std::string changedText;
    script::ComposeHeader(changed, &changedText);
    qvEngine::SPTraderTestInfo backtest;
    backtest.init_cash = 5000000000;
    backtest.start_date = "2024-01-02";
    backtest.end_date = "2024-03-29";

    struct SStep {
        std::function<int(qvScript::Observer*)> Op;
        std::string Request;  // the body the gateway read
        size_t Notices;       // records the observer receives
        std::function<void(const RecordKeeper&)> Check;
    };
    const std::string quotedFirst = qvEngine::JsonText::Write(Json::Value(firstText));
    const std::vector<SStep> steps = {
        {[&](auto* o) { return script_->AddPTrader(first, o); }, "[\"ma.lua\"," + quotedFirst + "]",
         1,
         [&](const RecordKeeper& k) {
             const auto* r = As<qvEngine::PTraderParam>(k);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->Error, 0);
             EXPECT_EQ(r->Trader.id, 1u);
             EXPECT_EQ(r->Trader.author_id, unsigned(kInvestorId));
             EXPECT_EQ(r->Trader.author, first.author);  // through the server's header reading
             EXPECT_EQ(r->Trader.runInterval, 60);
             EXPECT_EQ(r->Trader.code, first.code);
             EXPECT_EQ(r->Trader.HeaderLines, 10);
         }},
        {[&](auto* o) { return script_->AddPTrader(second, o); }, "", 1, nullptr},
        {[&](auto* o) { return script_->AddPTrader(second, o); }, "", 1, nullptr},
        // Filtered: the two pieces reach the observer once, with every program.
        {[&](auto* o) { return script_->QueryPTradersBy(kInvestorId, o); },
         "[" + std::to_string(kInvestorId) + "]", 1,
         [&](const RecordKeeper& k) {
             const auto* r = As<qvEngine::PTradersParam>(k);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->Traders.size(), 3u);
             EXPECT_EQ(r->Traders.at(2)->name, "突破");
             EXPECT_TRUE(script_->GetPTraders()->empty());
         }},
        // "all": an empty record and the cache filled.
        {[&](auto* o) { return script_->QueryPTraders(o); }, "[\"all\"]", 1,
         [&](const RecordKeeper& k) {
             const auto* r = As<qvEngine::PTradersParam>(k);
             ASSERT_TRUE(r);
             EXPECT_TRUE(r->Traders.empty());
             EXPECT_EQ(script_->GetPTraders()->size(), 3u);
         }},
        {[&](auto* o) { return script_->DeletePTrader(3, o); }, "[3]", 1,
         [&](const RecordKeeper& k) {
             EXPECT_EQ(k.got[0]->Error, 0);
             EXPECT_EQ(script_->GetPTraders()->count(3), 0u);
             EXPECT_EQ(script_->GetPTraders()->size(), 2u);
         }},
        {[&](auto* o) { return script_->DeletePTrader(3, o); }, "[3]", 1,
         [&](const RecordKeeper& k) {
             EXPECT_EQ(k.got[0]->Error, 1);
             EXPECT_EQ(k.got[0]->Text, "交易程序不存在");
             EXPECT_EQ(script_->GetPTraders()->size(), 2u);
         }},
        {[&](auto* o) { return script_->ModifyPTrader(changed, o); },
         "[2,\"c.lua\"," + qvEngine::JsonText::Write(Json::Value(changedText)) + "]", 1,
         [&](const RecordKeeper& k) {
             const auto* r = As<qvEngine::PTraderParam>(k);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->Code, 4503);
             EXPECT_EQ(r->Trader.file, "c.lua");
             EXPECT_EQ(r->Trader.logLevel, 3);
             EXPECT_EQ(r->Trader.runInterval, -1);
         }},
        {[&](auto* o) { return script_->QueryPTraderCode(1, o); }, "[1]", 1,
         [&](const RecordKeeper& k) {
             const auto* r = As<qvEngine::PTraderParam>(k);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->Trader.id, 1u);
             EXPECT_EQ(r->Trader.name, "均线");
             EXPECT_EQ(r->Trader.runInterval, 60);
             EXPECT_EQ(r->Trader.code, first.code);
         }},
        {[&](auto* o) { return script_->CreateStageInstance(1, 5, o); }, "[1,5]", 1,
         [&](const RecordKeeper& k) {
             const auto* r = As<qvEngine::PTraderInstanceParam>(k);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->TraderId, 1);
             EXPECT_EQ(r->InstanceId, "inst-1");
         }},
        {[&](auto* o) { return script_->CreateSandboxInstance(1, 0, backtest, o); },
         "[1,0,{\"init_cash\":5000000000}]", 1,
         [&](const RecordKeeper& k) {
             ASSERT_TRUE(As<qvEngine::PTraderInstanceParam>(k));
             EXPECT_EQ(As<qvEngine::PTraderInstanceParam>(k)->InstanceId, "inst-2");
         }},
        {[&](auto* o) { return script_->CreateBackTestInstance(2, 0, backtest, o); },
         "[2,0,{\"end_date\":\"2024-03-29\",\"init_cash\":5000000000,"
         "\"start_date\":\"2024-01-02\"}]",
         1,
         [&](const RecordKeeper& k) {
             ASSERT_TRUE(As<qvEngine::PTraderInstanceParam>(k));
             EXPECT_EQ(As<qvEngine::PTraderInstanceParam>(k)->InstanceId, "inst-3");
         }},
        {[&](auto* o) { return script_->PauseInstance("inst-1", o); }, "[\"inst-1\"]", 1,
         [&](const RecordKeeper& k) {
             ASSERT_TRUE(As<qvEngine::PTraderInstanceParam>(k));
             EXPECT_EQ(k.got[0]->Error, 0);
             EXPECT_EQ(As<qvEngine::PTraderInstanceParam>(k)->InstanceId, "inst-1");
         }},
        {[&](auto* o) { return script_->ResumeInstance("inst-1", o); }, "[\"inst-1\"]", 1, nullptr},
        {[&](auto* o) { return script_->HaltInstance("inst-9", o); }, "[\"inst-9\"]", 1,
         [&](const RecordKeeper& k) {
             EXPECT_EQ(k.got[0]->Error, 1);
             EXPECT_EQ(k.got[0]->Text, "实例不存在");
         }},
        {[&](auto* o) { return script_->QueryInstances(kInvestorId, o); },
         "[{\"uid\":" + std::to_string(kInvestorId) + "}]", 1,
         [&](const RecordKeeper& k) {
             const auto* r = As<qvEngine::PTraderInstanceParam>(k);
             ASSERT_TRUE(r);
             ASSERT_EQ(r->Instances.size(), 3u);
             EXPECT_TRUE(r->Instances.at("inst-2")->sandbox);
             EXPECT_FALSE(r->Instances.at("inst-1")->sandbox);
             EXPECT_EQ(r->Instances.at("inst-3")->trader_id, 2);
         }},
        {[&](auto* o) { return script_->QueryInstanceCode("inst-1", o); }, "[\"inst-1\"]", 1,
         [&](const RecordKeeper& k) {
             const auto* r = As<qvEngine::PTraderInstanceCodeParam>(k);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->CodeText, script::ShowHeader(firstText));
             EXPECT_EQ(r->CodeText.find(script::kMarkerLine), std::string::npos);
         }},
        // Three trades in pages of two: one record per piece.
        {[&](auto* o) { return script_->QueryInstanceTrades("inst-1", o); },
         "{\"ptrader_instance_id\":\"inst-1\"}", 2,
         [&](const RecordKeeper& k) {
             const auto* a = As<qvEngine::PTraderInstanceTradesParam>(k, 0);
             const auto* b = As<qvEngine::PTraderInstanceTradesParam>(k, 1);
             ASSERT_TRUE(a && b);
             ASSERT_EQ(a->Trades.size(), 2u);
             ASSERT_EQ(b->Trades.size(), 1u);
             EXPECT_EQ(a->Trades[1].price, -1);
             EXPECT_EQ(b->Trades[0].price, 6000000000);
             EXPECT_EQ(b->Trades[0].trade_time, 4000000000u);
         }},
        {[&](auto* o) { return script_->QueryInstanceReport("inst-1", o); },
         "{\"ptrader_instance_id\":\"inst-1\"}", 1,
         [&](const RecordKeeper& k) {
             const auto* r = As<qvEngine::PTraderInstanceReportParam>(k);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->profit_count, 3);
             EXPECT_DOUBLE_EQ(r->loss_sum, -800.25);
             EXPECT_EQ(r->max_drawdown_at, 1717401000u);
         }},
        // A log in three pieces arrives three times, with CR LF line ends.
        {[&](auto* o) { return script_->QueryInstanceLog("inst-1", "all", o); },
         "[\"inst-1\",\"all\"]", 3,
         [&](const RecordKeeper& k) {
             EXPECT_EQ(k.got[0]->Text, "a\r\nb");
             EXPECT_EQ(k.got[1]->Text, "c\r\n");
             EXPECT_EQ(k.got[2]->Text, "d");
         }},
        {[&](auto* o) { return script_->QueryPTraderTemps(o); }, "{}", 1,
         [&](const RecordKeeper& k) {
             const auto* r = As<qvEngine::PTraderTempParam>(k);
             ASSERT_TRUE(r);
             ASSERT_EQ(r->Templates.size(), 2u);
             EXPECT_EQ(r->Templates[0].note, "双均线");
         }},
        {[&](auto* o) { return script_->QueryPTraderTempCode("ma_cross.lua", o); },
         "[\"ma_cross.lua\"]", 1,
         [&](const RecordKeeper& k) {
             const auto* r = As<qvEngine::PTraderParam>(k);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->Trader.name, "双均线");
             EXPECT_EQ(r->Trader.runInterval, 60);
             EXPECT_EQ(r->Trader.code, "function OnBar()\nend\n");
             EXPECT_EQ(r->Trader.HeaderLines, 10);
         }},
        {[&](auto* o) { return script_->QueryTradeTimeSpan(1, 2, o); }, "[1,2]", 1,
         [&](const RecordKeeper& k) {
             const auto* r = As<qvEngine::TradeTimeSpanParam>(k);
             ASSERT_TRUE(r);
             ASSERT_EQ(r->Spans.size(), 2u);
             EXPECT_EQ(r->Spans.front().instrument_code, "rb2405");
         }},
        {[&](auto* o) { return script_->QueryInstanceTradeTimeSpan("inst-1", 2, o); },
         "[\"inst-1\",2]", 1,
         [&](const RecordKeeper& k) {
             ASSERT_TRUE(As<qvEngine::TradeTimeSpanParam>(k));
             EXPECT_EQ(As<qvEngine::TradeTimeSpanParam>(k)->Spans.back().expired_at, "20240915");
         }},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const SStep& step = steps[i];
        RecordKeeper keeper;
        ASSERT_EQ(step.Op(&keeper), CMD_RET_SENT);
        // The next step's answer comes after every piece of this one: wait for the count, then
        // make sure of it with a round trip.
        ASSERT_TRUE(RunLoopUntil([&] { return keeper.got.size() >= step.Notices; },
                                 std::chrono::milliseconds(kAnswerTimeoutMs)))
            << gateway_->Stderr();
        RecordKeeper probe;
        ASSERT_EQ(script_->QueryPTraderTemps(&probe), CMD_RET_SENT);
        ASSERT_TRUE(RunLoopUntil([&] { return !probe.got.empty(); }));
        EXPECT_EQ(keeper.got.size(), step.Notices);
        if (step.Check) {
            step.Check(keeper);
        }
    }

    // The bodies as the gateway read them (each step is followed by a template-list probe).
    const std::vector<Json::Value> requests = ProgramRequests();
    ASSERT_EQ(requests.size(), steps.size() * 2);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(requests[2 * i + 1][0].asInt(), 4514);
        if (!steps[i].Request.empty()) {
            EXPECT_EQ(requests[2 * i][3], Parse(steps[i].Request)) << "step " << i;
        }
        EXPECT_EQ(requests[2 * i][2][0].asInt(), kInvestorId);
    }
    EXPECT_EQ(hostLib::CommandMgr::Instance()->PendingCount(), 0u);
}

// A list the gateway holds unanswered ends with the command manager's failure; the cache stays.
TEST_F(ScriptE2E, HeldListEndsWithErrorAndLeavesTheCache) {
    ASSERT_NO_FATAL_FAILURE(LogIn({"--hold", "4506"}));
    script_->GetPTraders()->clear();
    RefPtr<SPTrader> kept = new SPTrader;
    kept->id = 42;
    (*script_->GetPTraders())[42] = kept;
    hostLib::CommandMgr::Instance()->SetTimeout(1000);
    RecordKeeper keeper;
    ASSERT_EQ(script_->QueryPTraders(&keeper), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !keeper.got.empty(); }, std::chrono::seconds(20)));
    ASSERT_EQ(keeper.got.size(), 1u);
    ASSERT_TRUE(keeper.got[0]->As<qvEngine::PTradersParam>());
    EXPECT_EQ(keeper.got[0]->Error, 1);
    EXPECT_EQ(keeper.got[0]->Text, hostLib::kCommandTimeoutText);
    ASSERT_EQ(script_->GetPTraders()->size(), 1u);
    EXPECT_EQ(script_->GetPTraders()->begin()->second.get(), kept.get());
    EXPECT_EQ(gateway_->Records("frame").back()["held"].asBool(), true);
}

TEST_F(ScriptE2E, PushesReachTheServiceAndTheTraderNodeEachItsOwn) {
    ASSERT_NO_FATAL_FAILURE(LogIn({}));
    auto* misc = qvGetNode<qvClientMisc>(NODE_CLIENT_MISC);
    auto* time = qvGetNode<qvTime>(NODE_TIME);
    ASSERT_TRUE(misc && time);
    misc->GetClientMsgList()->clear();
    script_->GetMinuteMarks()->clear();
    NoticeKeeper notices;
    Push(10004, "[60005,\"三秒后开始\",3]");
    Push(10003, "[4521,[\"净值\",1717416000,12.345]]");
    Push(10005, "[60004,\"rb\",[570,3],0,1]");
    Push(10006, "[60004,\"rb\",[570,8],1,0]");
    Push(10002, "[115,\"系统维护通知\"]");
    Push(10002, "[1011,\"交易服务器通知\"]");  // the trader node's server text
    Push(10002, "[60001,\"策略已启动\"]");     // the service's text
    ASSERT_TRUE(RunLoopUntil([&] { return notices.got.size() >= 8; }, std::chrono::seconds(20)))
        << notices.got.size() << gateway_->Stderr();
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(200));  // nothing more comes
    ASSERT_EQ(notices.got.size(), 8u);
    // Sent notices arrive during the push, posted ones when the loop comes round to them.
    const auto of = [&](unsigned msg, uintptr_t subCode) {
        std::vector<NoticeKeeper::SNotice> found;
        for (const auto& n : notices.got) {
            if (n.Msg == msg && (msg == MSG_SERVER_TEXT || n.SubCode == subCode)) {
                found.push_back(n);
            }
        }
        return found;
    };
    EXPECT_EQ(notices.got[0].SubCode, SCRIPT_TIMED_TEXT);
    EXPECT_EQ(notices.got[0].Text, "三秒后开始");
    EXPECT_EQ(notices.got[1].SubCode, SCRIPT_TIMED_TEXT_MS);
    EXPECT_EQ(notices.got[1].Number, 3000);
    const auto day = of(MSG_SCRIPT_NOTICE, SCRIPT_DAY_VALUE);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].DayValue, 1234);
    EXPECT_EQ(day[0].Text, "净值 2024-06-03");
    EXPECT_EQ(of(MSG_SCRIPT_NOTICE, SCRIPT_TIMES_CHANGED).size(), 2u);
    EXPECT_EQ(of(MSG_SCRIPT_NOTICE, SCRIPT_MSG_STORED).size(), 1u);
    // Each processor of 10002 took only its own notice.
    const auto serverTexts = of(MSG_SERVER_TEXT, 0);
    ASSERT_EQ(serverTexts.size(), 1u);
    EXPECT_EQ(serverTexts[0].Text, "交易服务器通知");
    const auto texts = of(MSG_SCRIPT_NOTICE, SCRIPT_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, "策略已启动");

    // Two marks of one key and minute share one entry.
    const qvEngine::MinuteMarkMap& marks = *script_->GetMinuteMarks();
    ASSERT_EQ(marks.size(), 1u);
    ASSERT_EQ(marks.at("rb").size(), 1u);
    const qvEngine::SMinuteMark& mark = marks.at("rb").begin()->second;
    EXPECT_EQ(mark.Time, int64_t(time->GetDayStart()) + 60 * (570 + 480));
    EXPECT_EQ(mark.Value, 8);
    EXPECT_EQ(mark.Flags, 3);
    ASSERT_EQ(misc->GetClientMsgList()->size(), 1u);
    EXPECT_EQ(misc->GetClientMsgList()->back()->Text, "系统维护通知");
    EXPECT_NE(misc->GetClientMsgList()->back()->Time, 0u);
}

// Unloaded after a log-in, the module leaves no processor behind: later pushes reach the trader
// node alone (a processor left registered would run code that is gone). A suite of its own, with
// its own plug-ins.
class ScriptUnloadE2E : public ScriptE2E {};

TEST_F(ScriptUnloadE2E, UnloadedModuleLeavesNothingRegistered) {
    ASSERT_NO_FATAL_FAILURE(LogIn({}));
    RecordKeeper keeper;
    ASSERT_EQ(script_->QueryPTraderTemps(&keeper), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !keeper.got.empty(); }));
    ASSERT_EQ(qvCore::Instance()->UnLoadqvModule("libqvScript.so"), 1);
    ASSERT_EQ(qvGetNode<qvScript>(NODE_SCRIPT), nullptr);
    NoticeKeeper notices;
    Push(10002, "[60001,\"无人接收\"]");
    Push(10002, "[1011,\"仍然送达\"]");
    ASSERT_TRUE(RunLoopUntil([&] { return !notices.got.empty(); }, std::chrono::seconds(20)));
    ASSERT_EQ(notices.got.size(), 1u);
    EXPECT_EQ(notices.got[0].Msg, MSG_SERVER_TEXT);
    EXPECT_EQ(notices.got[0].Text, "仍然送达");
}

}  // namespace
