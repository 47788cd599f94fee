// The answers: the record each command hands over for a passed, failed or other status, the paged
// commands in their arrival orders, the program cache, and the end without an answer.
#include <functional>

#include "ProgramHeader.h"
#include "ScriptCommand.h"
#include "ScriptFixture.h"

namespace script::test {
namespace {

using qvEngine::PTraderInstanceParam;
using qvEngine::PTraderParam;
using qvEngine::PTradersParam;
using qvEngine::RefPtr;
using qvEngine::SPTrader;
using Op = std::function<int(qvScript::Observer*)>;

class AnswersTest : public ScriptFixture {
protected:
    // Sends through op and answers its request with each R in turn, then lets the manager's
    // time-out pass when asked; what the observer heard.
    std::vector<RefPtr<FeedbackParam>> Exchange(const Op& op,
                                                const std::vector<std::string>& rs,
                                                bool thenTimeOut = false) {
        RecordKeeper o;
        EXPECT_EQ(op(&o), CMD_RET_SENT);
        const Json::Value request = Requests().back();
        for (const std::string& r : rs) {
            Answer(request, r);
        }
        if (thenTimeOut) {
            clock_.Advance(hostLib::CommandMgr::kDefaultTimeoutMs + 1);
        }
        return o.got;
    }
    RefPtr<FeedbackParam> One(const Op& op, const std::string& r) {
        const auto got = Exchange(op, {r});
        EXPECT_EQ(got.size(), 1u) << r;
        return got.empty() ? nullptr : got[0];
    }
    void Cache(std::initializer_list<unsigned> ids) {
        for (unsigned id : ids) {
            RefPtr<SPTrader> trader = new SPTrader;
            trader->id = id;
            trader->name = "cached";
            (*node_->GetPTraders())[id] = trader;
        }
    }
    std::vector<unsigned> CachedIds() {
        std::vector<unsigned> ids;
        for (const auto& [id, trader] : *node_->GetPTraders()) {
            ids.push_back(id);
        }
        return ids;
    }
};

// Failure and other statuses: the commands that fail on every status but 10000, and those that
// fail on 10001 only (another status hands over an unfilled record with Error 0).
TEST_F(AnswersTest, StatusesOtherThanSuccess) {
    struct SCase {
        Op Send;
        int Code;
        bool AnyOtherFails;
    };
    SPTrader program;
    const SCase cases[] = {
        {[&](auto* o) { return node_->AddPTrader(program, o); }, 4501, true},
        {[&](auto* o) { return node_->DeletePTrader(1, o); }, 4502, true},
        {[&](auto* o) { return node_->ModifyPTrader(program, o); }, 4503, true},
        {[&](auto* o) { return node_->CreateStageInstance(1, 0, o); }, 4504, true},
        {[&](auto* o) { return node_->HaltInstance("i", o); }, 4505, true},
        {[&](auto* o) { return node_->CreateSandboxInstance(1, 0, {}, o); }, 4508, true},
        {[&](auto* o) { return node_->PauseInstance("i", o); }, 4509, true},
        {[&](auto* o) { return node_->ResumeInstance("i", o); }, 4510, true},
        {[&](auto* o) { return node_->CreateBackTestInstance(1, 0, {}, o); }, 4518, true},
        {[&](auto* o) { return node_->QueryTradeTimeSpan(1, 0, o); }, 4519, true},
        {[&](auto* o) { return node_->QueryInstanceTradeTimeSpan("i", 0, o); }, 4520, true},
        {[&](auto* o) { return node_->QueryInstanceCode("i", o); }, 4511, false},
        {[&](auto* o) { return node_->QueryInstanceReport("i", o); }, 4513, false},
        {[&](auto* o) { return node_->QueryPTraderTemps(o); }, 4514, false},
        {[&](auto* o) { return node_->QueryPTraderTempCode("t", o); }, 4515, false},
        {[&](auto* o) { return node_->QueryPTraderCode(1, o); }, 4517, false},
    };
    for (const SCase& c : cases) {
        RefPtr<FeedbackParam> failed = One(c.Send, "[10001,\"拒绝\"]");
        ASSERT_TRUE(failed) << c.Code;
        EXPECT_EQ(failed->Code, c.Code);
        EXPECT_EQ(failed->Error, 1) << c.Code;
        EXPECT_EQ(failed->Text, "拒绝") << c.Code;
        RefPtr<FeedbackParam> other = One(c.Send, "[10099,\"别的\"]");
        ASSERT_TRUE(other) << c.Code;
        EXPECT_EQ(other->Error, c.AnyOtherFails ? 1 : 0) << c.Code;
        EXPECT_EQ(other->Text, c.AnyOtherFails ? "别的" : "") << c.Code;
    }
    EXPECT_EQ(manager_->PendingCount(), 0u);
}

TEST_F(AnswersTest, AddAnswerReportsTheStoredProgram) {
    SPTrader program;
    program.file = "old.lua";
    program.name = "旧";
    program.runInterval = 5;
    program.logLevel = 2;
    program.code = "old()\n";
    std::string stored;
    SPTrader server = program;
    server.code = "new()\n";
    ComposeHeader(server, &stored);
    Json::Value data(Json::objectValue);
    data["id"] = 31;
    data["author_id"] = 9;
    data["name"] = "新";
    data["file"] = "new.lua";
    data["logLevel"] = 4;
    data["body"] = stored;
    data["created_at"] = 1717416000;
    const std::string r = "[10000," + qvEngine::JsonText::Write(data) + "]";
    for (int add = 0; add < 2; ++add) {
        RefPtr<FeedbackParam> got = One(
            [&](auto* o) {
                return add ? node_->AddPTrader(program, o) : node_->ModifyPTrader(program, o);
            },
            r);
        ASSERT_TRUE(got && got->As<PTraderParam>());
        EXPECT_EQ(got->Code, add ? 4501 : 4503);
        const SPTrader& t = got->As<PTraderParam>()->Trader;
        EXPECT_EQ(t.id, 31u);
        EXPECT_EQ(t.author_id, 9u);
        EXPECT_EQ(t.name, "新");
        EXPECT_EQ(t.file, "new.lua");
        EXPECT_EQ(t.author, "");      // missing keys read as empty
        EXPECT_EQ(t.runInterval, 5);  // missing: kept
        EXPECT_EQ(t.logLevel, 4);
        EXPECT_EQ(t.code, "new()\n");
        EXPECT_EQ(t.HeaderLines, 10);
        EXPECT_EQ(t.created_at, 1717416000u);
    }
    EXPECT_TRUE(node_->GetPTraders()->empty());

    // A refusal hands back the submitted program with the composed header's line count.
    RefPtr<FeedbackParam> refused =
        One([&](auto* o) { return node_->AddPTrader(program, o); }, "[10001,\"重名\"]");
    ASSERT_TRUE(refused && refused->As<PTraderParam>());
    EXPECT_EQ(refused->As<PTraderParam>()->Trader.name, "旧");
    EXPECT_EQ(refused->As<PTraderParam>()->Trader.HeaderLines, 10);
}

TEST_F(AnswersTest, CodeAnswersSplitTheTextAndReadTheHeaderObject) {
    SPTrader program;
    program.code = "main()\n";
    std::string text;
    ComposeHeader(program, &text);
    Json::Value data(Json::arrayValue);
    data[0]["Trader.author"] = "李";
    data[0]["Trader.name"] = "突破";
    data[0]["Trader.logLevel"] = 3;
    data[1] = "\n" + text;
    const std::string r = "[10000," + qvEngine::JsonText::Write(data) + "]";
    RefPtr<FeedbackParam> got = One([&](auto* o) { return node_->QueryPTraderCode(8, o); }, r);
    ASSERT_TRUE(got && got->As<PTraderParam>());
    const SPTrader& t = got->As<PTraderParam>()->Trader;
    EXPECT_EQ(t.id, 8u);
    EXPECT_EQ(t.author, "李");
    EXPECT_EQ(t.name, "突破");
    EXPECT_EQ(t.runInterval, -1);
    EXPECT_EQ(t.logLevel, 3);
    EXPECT_EQ(t.code, "main()\n");
    EXPECT_EQ(t.HeaderLines, 11);

    got = One([&](auto* o) { return node_->QueryPTraderTempCode("t.lua", o); },
              "[10000,[{},\"no header\"]]");
    ASSERT_TRUE(got && got->As<PTraderParam>());
    EXPECT_EQ(got->Code, 4515);
    EXPECT_EQ(got->As<PTraderParam>()->Trader.code, "no header");
    EXPECT_EQ(got->As<PTraderParam>()->Trader.HeaderLines, 0);

    got = One([&](auto* o) { return node_->QueryInstanceCode("i", o); },
              "[10000," + qvEngine::JsonText::Write(Json::Value(text)) + "]");
    ASSERT_TRUE(got && got->As<qvEngine::PTraderInstanceCodeParam>());
    EXPECT_EQ(got->As<qvEngine::PTraderInstanceCodeParam>()->CodeText, ShowHeader(text));
}

TEST_F(AnswersTest, InstanceAnswers) {
    RefPtr<FeedbackParam> got =
        One([&](auto* o) { return node_->CreateSandboxInstance(6, 0, {}, o); }, "[10000,\"i-9\"]");
    ASSERT_TRUE(got && got->As<PTraderInstanceParam>());
    EXPECT_EQ(got->As<PTraderInstanceParam>()->TraderId, 6);
    EXPECT_EQ(got->As<PTraderInstanceParam>()->InstanceId, "i-9");
    got = One([&](auto* o) { return node_->PauseInstance("i-9", o); }, "[10001,\"已停止\"]");
    ASSERT_TRUE(got && got->As<PTraderInstanceParam>());
    EXPECT_EQ(got->As<PTraderInstanceParam>()->InstanceId, "i-9");

    // The list in two pieces, a later item replacing an earlier one of the same id.
    const auto list = Exchange([&](auto* o) { return node_->QueryInstances(7, o); },
                               {"[10003,[{\"id\":\"a\",\"name\":\"one\",\"sandbox\":1},"
                                "{\"id\":\"c\",\"status\":2}]]",
                                "[10000,[{\"id\":\"b\",\"trader_id\":6,\"launched_at\":5},"
                                "{\"id\":\"a\",\"name\":\"two\",\"sandbox\":0}]]"});
    ASSERT_EQ(list.size(), 1u);
    ASSERT_TRUE(list[0]->As<PTraderInstanceParam>());
    const auto& instances = list[0]->As<PTraderInstanceParam>()->Instances;
    ASSERT_EQ(instances.size(), 3u);
    EXPECT_EQ(instances.at("c")->status, 2);
    EXPECT_EQ(instances.at("a")->name, "two");
    EXPECT_FALSE(instances.at("a")->sandbox);
    EXPECT_EQ(instances.at("b")->trader_id, 6);
    EXPECT_EQ(instances.at("b")->launched_at, 5u);
}

TEST_F(AnswersTest, TradesReportTemplatesAndRules) {
    const auto trades =
        Exchange([&](auto* o) { return node_->QueryInstanceTrades("i", o); },
                 {"[10003,[{\"trade_no\":\"t1\",\"price\":-5,\"volume\":2}]]",
                  "[10000,[{\"trade_no\":\"t2\",\"price\":6000000000,\"trade_time\":4000000000,"
                  "\"instrument_id\":\"rb2410\",\"direction\":1,\"offset_flag\":1}]]"});
    ASSERT_EQ(trades.size(), 2u);
    const auto* first = trades[0]->As<qvEngine::PTraderInstanceTradesParam>();
    const auto* second = trades[1]->As<qvEngine::PTraderInstanceTradesParam>();
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->Trades.size(), 1u);
    EXPECT_EQ(first->Trades[0].price, -5);
    EXPECT_EQ(first->Trades[0].volume, 2);
    ASSERT_EQ(second->Trades.size(), 1u);
    EXPECT_EQ(second->Trades[0].price, 6000000000);
    EXPECT_EQ(second->Trades[0].trade_time, 4000000000u);
    EXPECT_EQ(second->Trades[0].instrument_id, "rb2410");
    RefPtr<FeedbackParam> none =
        One([&](auto* o) { return node_->QueryInstanceTrades("i", o); }, "[10004]");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Error, 2);

    RefPtr<FeedbackParam> report =
        One([&](auto* o) { return node_->QueryInstanceReport("i", o); },
            "[10000,{\"init_cash\":100000.5,\"profit_count\":3,\"loss_count\":2,\"profit\":12,"
            "\"max_drawdown_rate\":0.25,\"max_drawdown_at\":3000000000}]");
    const auto* r = report->As<qvEngine::PTraderInstanceReportParam>();
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->init_cash, 100000.5);
    EXPECT_EQ(r->profit_count, 3);
    EXPECT_EQ(r->loss_count, 2);
    EXPECT_DOUBLE_EQ(r->profit, 12);
    EXPECT_DOUBLE_EQ(r->max_drawdown_rate, 0.25);
    EXPECT_EQ(r->max_drawdown_at, 3000000000u);

    RefPtr<FeedbackParam> temps =
        One([&](auto* o) { return node_->QueryPTraderTemps(o); },
            "[10000,[{\"file\":\"a.lua\",\"note\":\"甲\"},{\"file\":\"b.lua\"}]]");
    const auto* t = temps->As<qvEngine::PTraderTempParam>();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Templates.size(), 2u);
    EXPECT_EQ(t->Templates[0].note, "甲");
    EXPECT_EQ(t->Templates[1].file, "b.lua");

    RefPtr<FeedbackParam> rules = One([&](auto* o) { return node_->QueryTradeTimeSpan(1, 0, o); },
                                      "[10000,[{\"start_day\":\"0101\",\"instrument_code\":"
                                      "\"rb2405\"},{\"product_code\":\"rb\"}]]");
    const auto* spans = rules->As<qvEngine::TradeTimeSpanParam>();
    ASSERT_TRUE(spans);
    ASSERT_EQ(spans->Spans.size(), 2u);
    EXPECT_EQ(spans->Spans.front().instrument_code, "rb2405");
    EXPECT_EQ(spans->Spans.back().product_code, "rb");
}

TEST_F(AnswersTest, LogArrivesOncePerPieceWithCrLf) {
    const auto got = Exchange([&](auto* o) { return node_->QueryInstanceLog("i", "", o); },
                              {"[10003,\"a\\nb\"]", "[10003,\"\\n\"]", "[10000,\"end\"]"});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0]->Text, "a\r\nb");
    EXPECT_EQ(got[1]->Text, "\r\n");
    EXPECT_EQ(got[2]->Text, "end");
    for (const auto& piece : got) {
        EXPECT_EQ(piece->Code, 4516);
        EXPECT_EQ(piece->Error, 0);
    }
    EXPECT_EQ(manager_->PendingCount(), 0u);
}

// The program list in its arrival orders: filtered and "all", passed, failed, cut off.
TEST_F(AnswersTest, ProgramListPiecesAndTheCache) {
    const std::string piece1 = "[10003,[{\"id\":1,\"name\":\"a\"},{\"id\":2,\"name\":\"b\"}]]";
    const std::string last = "[10000,[{\"id\":3,\"name\":\"c\"},{\"id\":1,\"name\":\"a2\"}]]";
    struct SCase {
        bool All;
        std::vector<std::string> Answers;
        bool TimesOut;
        int Error;
        std::vector<unsigned> Listed;  // in the record
        std::vector<unsigned> Cached;  // afterwards (the cache starts with 7)
    };
    const SCase cases[] = {
        {false, {piece1, last}, false, 0, {1, 2, 3}, {7}},
        {true, {piece1, last}, false, 0, {}, {1, 2, 3}},
        {true, {last}, false, 0, {}, {1, 3}},
        {true, {"[10000,[]]"}, false, 0, {}, {}},
        {true, {piece1, "[10001,\"忙\"]"}, false, 1, {}, {7}},
        {true, {"[10001,\"忙\"]"}, false, 1, {}, {7}},
        {true, {piece1, "[10099,\"?\"]"}, false, 0, {}, {7}},  // ended without its last piece
        {true, {piece1}, true, 1, {}, {7}},
        {false, {piece1, "[10001,\"忙\"]"}, false, 1, {}, {7}},
        {false, {piece1}, true, 1, {}, {7}},
    };
    for (const SCase& c : cases) {
        node_->GetPTraders()->clear();
        Cache({7});
        const auto got = Exchange(
            [&](auto* o) { return c.All ? node_->QueryPTraders(o) : node_->QueryPTradersBy(1, o); },
            c.Answers, c.TimesOut);
        ASSERT_EQ(got.size(), 1u);
        ASSERT_TRUE(got[0]->As<PTradersParam>());
        EXPECT_EQ(got[0]->Error, c.Error);
        std::vector<unsigned> listed;
        for (const auto& [id, trader] : got[0]->As<PTradersParam>()->Traders) {
            listed.push_back(id);
        }
        EXPECT_EQ(listed, c.Listed);
        EXPECT_EQ(CachedIds(), c.Cached);
        EXPECT_EQ(manager_->PendingCount(), 0u);
    }
    EXPECT_EQ((*node_->GetPTraders()).count(7), 1u);
}

TEST_F(AnswersTest, PassedDeleteRemovesTheIdFromTheCache) {
    Cache({4, 5});
    One([&](auto* o) { return node_->DeletePTrader(4, o); }, "[10001,\"不存在\"]");
    EXPECT_EQ(CachedIds(), (std::vector<unsigned>{4, 5}));
    RefPtr<FeedbackParam> got = One([&](auto* o) { return node_->DeletePTrader(4, o); }, "[10000]");
    ASSERT_TRUE(got && got->As<PTraderParam>());
    EXPECT_EQ(got->As<PTraderParam>()->Trader.id, 4u);
    EXPECT_EQ(CachedIds(), (std::vector<unsigned>{5}));
    One([&](auto* o) { return node_->DeletePTrader(9, o); }, "[10000]");
    EXPECT_EQ(CachedIds(), (std::vector<unsigned>{5}));
}

// A command that ends without its answer hands its observers its own record type.
TEST_F(AnswersTest, EndWithoutAnswerTellsTheCommandsOwnRecord) {
    struct SCase {
        Op Send;
        bool (*IsOwn)(FeedbackParam*);
    };
    const SCase cases[] = {
        {[&](auto* o) { return node_->QueryPTraders(o); },
         [](FeedbackParam* p) { return p->As<PTradersParam>() != nullptr; }},
        {[&](auto* o) { return node_->QueryInstances(1, o); },
         [](FeedbackParam* p) { return p->As<PTraderInstanceParam>() != nullptr; }},
        {[&](auto* o) { return node_->DeletePTrader(3, o); },
         [](FeedbackParam* p) {
             return p->As<PTraderParam>() && p->As<PTraderParam>()->Trader.id == 3;
         }},
        {[&](auto* o) { return node_->HaltInstance("h", o); },
         [](FeedbackParam* p) {
             return p->As<PTraderInstanceParam>() &&
                    p->As<PTraderInstanceParam>()->InstanceId == "h";
         }},
        {[&](auto* o) { return node_->QueryInstanceTrades("h", o); },
         [](FeedbackParam* p) { return p->As<qvEngine::PTraderInstanceTradesParam>() != nullptr; }},
        {[&](auto* o) { return node_->QueryInstanceReport("h", o); },
         [](FeedbackParam* p) { return p->As<qvEngine::PTraderInstanceReportParam>() != nullptr; }},
        {[&](auto* o) { return node_->QueryPTraderTemps(o); },
         [](FeedbackParam* p) { return p->As<qvEngine::PTraderTempParam>() != nullptr; }},
        {[&](auto* o) { return node_->QueryTradeTimeSpan(1, 1, o); },
         [](FeedbackParam* p) { return p->As<qvEngine::TradeTimeSpanParam>() != nullptr; }},
    };
    for (const SCase& c : cases) {
        RecordKeeper o;
        ASSERT_EQ(c.Send(&o), CMD_RET_SENT);
        clock_.Advance(hostLib::CommandMgr::kDefaultTimeoutMs + 1);
        ASSERT_EQ(o.got.size(), 1u);
        EXPECT_TRUE(c.IsOwn(o.got[0].get())) << o.got[0]->Code;
        EXPECT_EQ(o.got[0]->Error, 1);
        EXPECT_EQ(o.got[0]->Text, hostLib::kCommandTimeoutText);
    }
}

// A server that never sends the last piece: the list ends as a failure at the cap.
TEST_F(AnswersTest, EndlessPiecesStopAtTheCap) {
    Cache({7});
    RecordKeeper o;
    ASSERT_EQ(node_->QueryPTraders(&o), CMD_RET_SENT);
    const Json::Value request = Requests().back();
    hostLib::test::LogCatcher log;
    for (size_t n = 0; n <= kMaxPieces + 5; ++n) {
        Answer(request, "[10003,[{\"id\":" + std::to_string(n + 100) + "}]]");
    }
    ASSERT_EQ(o.got.size(), 1u);
    EXPECT_EQ(o.got[0]->Error, 1);
    EXPECT_EQ(o.got[0]->Text, kTooManyPiecesText);
    EXPECT_EQ(CachedIds(), (std::vector<unsigned>{7}));
    EXPECT_EQ(manager_->PendingCount(), 0u);

    RecordKeeper logs;
    ASSERT_EQ(node_->QueryInstanceLog("i", "", &logs), CMD_RET_SENT);
    const Json::Value logRequest = Requests().back();
    for (size_t n = 0; n <= kMaxPieces + 5; ++n) {
        Answer(logRequest, "[10003,\"line\"]");
    }
    ASSERT_EQ(logs.got.size(), kMaxPieces + 1);
    EXPECT_EQ(logs.got.back()->Error, 1);
    EXPECT_EQ(manager_->PendingCount(), 0u);
}

}  // namespace
}  // namespace script::test
