#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "TestSupport.h"
#include "hostLib/CodingConv.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/session/DeliveredPayload.h"
#include "qvEngine/session/FeedbackParam.h"

namespace JsonRead = qvEngine::JsonRead;

namespace {

using namespace hostLib;
using namespace hostLib::test;
using qvEngine::RefPtr;

// A query-like command: answers [code, id, [status, data]]; 10003 pages keep it.
class QueryCmd : public ICommand {
public:
    QueryCmd(int code, int* destroyed = nullptr, unsigned link = CMD_LINK_TRADE)
        : code_(code), destroyed_(destroyed), link_(link) {}
    ~QueryCmd() override {
        if (destroyed_) {
            ++*destroyed_;
        }
    }

    int ProcessFeedback(Json::Value& answer) override {
        answers.push_back(answer);
        if (on_answer) {
            on_answer();
        }
        if (throw_on_answer) {
            throw std::runtime_error("bad answer");
        }
        const int status = JsonRead::Int(JsonRead::At(JsonRead::At(answer, 2), 0), 0);
        if (status == 10003) {
            return 1;
        }
        RefPtr<FeedbackParam> result = new FeedbackParam(
            code_, status == 10000 ? 0 : 1,
            status == 10000 ? "" : JsonRead::String(JsonRead::At(JsonRead::At(answer, 2), 1)));
        Notify<qvEngine::IFeedbackObserver>(
            [&](qvEngine::IFeedbackObserver& o) { o.Update(result.get()); });
        return 2;
    }
    int ProcessFeedbackText(std::string_view text) override {
        texts.emplace_back(text);
        return on_text ? on_text(text) : 0;
    }
    void BuildRequest() override {
        Json::Value body(Json::objectValue);
        body["name"] = "期货";
        SetRequest(StandardRequest(code_, body));
    }
    std::string GetDescription() override { return "查询..."; }
    void GetCmdPath(unsigned& msgType, unsigned& link) override {
        msgType = 103;
        link = link_;
    }

    std::vector<Json::Value> answers;
    std::vector<std::string> texts;                // answer texts offered before any parse
    std::function<int(std::string_view)> on_text;  // what ProcessFeedbackText returns; 0 if unset
    bool throw_on_answer = false;
    std::function<void()> on_answer;  // runs inside ProcessFeedback, before the result is read

private:
    int code_;
    int* destroyed_;
    unsigned link_;
};

// A request that carries no identifier (element 1 is a request number).
class NumberedCmd : public QueryCmd {
public:
    using QueryCmd::QueryCmd;
    void BuildRequest() override {
        Json::Value request(Json::arrayValue);
        request.append(50001);
        request.append(static_cast<Json::Int64>(ICommand::market_req_id++));
        SetRequest(request);
    }
};

class FeedbackRecorder : public qvEngine::IFeedbackObserver,
                         public qvEngine::IBasicFeedbackObserver {
public:
    void Update(FeedbackParam* param) override {
        results.push_back({param->Code, param->Error, param->Text});
        if (on_result) {
            on_result();
        }
    }
    void Update(qvEngine::SBasicFeedback& f) override {
        basic.push_back({f.code, f.result, f.text});
    }
    using qvEngine::IFeedbackObserver::Update;

    struct Result {
        int code;
        int error;
        std::string text;
    };
    std::vector<Result> results;
    std::vector<Result> basic;
    std::function<void()> on_result;
};

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        mgr = std::make_unique<CommandMgr>(&clock);
        mgr->SetTimeout(1000);
    }

    // Sends a fresh command the way the nodes do; the test keeps a reference.
    RefPtr<QueryCmd> Send(int code, unsigned link = CMD_LINK_TRADE) {
        RefPtr<QueryCmd> cmd = new QueryCmd(code, &destroyed, link);
        mgr->PushCommand(cmd.get());
        cmd->addObserver(&recorder);
        cmd->BuildRequest();
        EXPECT_EQ(cmd->SendOut(), CMD_RET_SENT);
        return cmd;
    }
    // Sends a command whose request carries no identifier.
    RefPtr<QueryCmd> SendNumbered(int code, unsigned link) {
        RefPtr<QueryCmd> cmd = new NumberedCmd(code, nullptr, link);
        mgr->PushCommand(cmd.get());
        cmd->BuildRequest();
        EXPECT_EQ(cmd->SendOut(), CMD_RET_SENT);
        return cmd;
    }
    unsigned Feed(unsigned (*entry)(QVBuffer), const std::string& utf8) {
        const std::string wire = Wire(utf8);
        return entry({wire.data(), static_cast<int>(wire.size())});
    }
    std::string Answer(const ICommand& cmd,
                       int code,
                       int status,
                       const std::string& data = "\"\"") {
        return "[" + std::to_string(code) + ",\"" + cmd.GetIdText() + "\",[" +
               std::to_string(status) + "," + data + "]]";
    }

    FakeClock clock;
    FakeLinks links;
    LogCatcher log;
    std::unique_ptr<CommandMgr> mgr;
    FeedbackRecorder recorder;
    int destroyed = 0;
};

TEST_F(CommandTest, RequestGoesOutCompactSortedAndInGbk) {
    RefPtr<QueryCmd> cmd = Send(2012);
    ASSERT_EQ(links.sent.size(), 1u);
    const SentFrame& frame = links.sent[0];
    EXPECT_EQ(frame.link, CMD_LINK_TRADE);
    EXPECT_EQ(frame.msgType, 103);
    EXPECT_EQ(frame.payload,
              Wire("[2012,\"" + cmd->GetIdText() + "\",[42,7,\"sk\"],{\"name\":\"期货\"}]"));
    EXPECT_EQ(cmd->GetCmdCode(), 2012);
    EXPECT_TRUE(cmd->SentIdentifier());
    EXPECT_EQ(cmd->GetCmdStatus(), CMD_STATUS_SENT);
    EXPECT_TRUE(mgr->IsPending(cmd->GetId()));
}

TEST_F(CommandTest, AnswerReachesItsCommandWhichIsThenReleased) {
    RefPtr<QueryCmd> cmd = Send(2012);
    const uint64_t id = cmd->GetId();
    ICommand* raw = cmd.get();
    cmd.reset();  // the manager's reference keeps it
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(Feed(CommandMgr::ProcessCmdFeedBack, Answer(*raw, 2012, 10001, "\"资金不足\"")), 1u);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(mgr->IsPending(id));
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_EQ(recorder.results[0].error, 1);
    EXPECT_EQ(recorder.results[0].text, "资金不足");  // came back as UTF-8
}

// A payload the link lets go early: once converted to UTF-8 it is released (and never read
// again: the answer still arrives whole); an answer read in place is kept, and so is a payload the
// innermost delivery does not hold.
TEST_F(CommandTest, AConvertedAnswerReleasesTheLinksPayloadOneReadInPlaceDoesNot) {
    struct {
        const char* what;
        const char* text;
        bool scopeOnOther;  // an inner delivery of another buffer is in progress
        bool released;
    } const cases[] = {
        {"converted", "资金不足", false, true},
        {"ASCII", "no money", false, false},
        {"converted, another buffer delivered within", "资金不足", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.results.clear();
        RefPtr<QueryCmd> cmd = Send(2012);
        std::string wire = Wire(Answer(*cmd, 2012, 10001, "\"" + std::string(c.text) + "\""));
        const char* data = wire.data();
        int releases = 0;
        const qvEngine::CDeliveredPayload delivery(data, [&] {
            ++releases;
            wire.clear();
            wire.shrink_to_fit();  // its memory goes: a later read of it is caught by the
                                   // sanitizers
        });
        const char other[] = "[]";
        std::optional<qvEngine::CDeliveredPayload> inner;
        if (c.scopeOnOther) {
            inner.emplace(other, [&] { ++releases; });
        }
        EXPECT_EQ(CommandMgr::ProcessCmdFeedBack({data, static_cast<int>(wire.size())}), 1u);
        EXPECT_EQ(releases, c.released ? 1 : 0);
        inner.reset();
        qvEngine::ReleaseDeliveredPayload(other);  // not the delivery in progress: nothing
        EXPECT_EQ(releases, c.released ? 1 : 0);
        ASSERT_EQ(recorder.results.size(), 1u);
        EXPECT_EQ(recorder.results[0].text, c.text);
    }
    // Once released, a delivery is not released again.
    int releases = 0;
    const char payload[] = "x";
    const qvEngine::CDeliveredPayload delivery(payload, [&] { ++releases; });
    qvEngine::ReleaseDeliveredPayload(payload);
    qvEngine::ReleaseDeliveredPayload(payload);
    EXPECT_EQ(releases, 1);
}

TEST_F(CommandTest, PagesKeepTheCommandUntilTheLastAndRenewItsTime) {
    RefPtr<QueryCmd> cmd = Send(2195);
    clock.Advance(800);
    Feed(CommandMgr::ProcessCmdFeedBack, Answer(*cmd, 2195, 10003, "[1]"));
    EXPECT_EQ(cmd->GetCmdStatus(), CMD_STATUS_PAGING);
    clock.Advance(800);  // 1600 ms after the push, 800 after the page: still waiting
    EXPECT_TRUE(mgr->IsPending(cmd->GetId()));
    Feed(CommandMgr::ProcessCmdFeedBack, Answer(*cmd, 2195, 10000, "[2]"));
    EXPECT_EQ(cmd->answers.size(), 2u);
    EXPECT_EQ(cmd->GetCmdStatus(), CMD_STATUS_FINISHED);
    EXPECT_EQ(mgr->PendingCount(), 0u);
    EXPECT_EQ(clock.TimerCount(), 0u);  // no timer while nothing waits
}

TEST_F(CommandTest, UnansweredCommandTimesOutAndItsObserversHear) {
    RefPtr<QueryCmd> cmd = Send(2013);
    clock.Advance(999);
    EXPECT_TRUE(mgr->IsPending(cmd->GetId()));
    clock.Advance(300);
    EXPECT_FALSE(mgr->IsPending(cmd->GetId()));
    EXPECT_EQ(cmd->GetCmdStatus(), CMD_STATUS_TIMED_OUT);
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_EQ(recorder.results[0].code, 2013);
    EXPECT_EQ(recorder.results[0].error, 1);
    EXPECT_EQ(recorder.results[0].text, kCommandTimeoutText);
    ASSERT_EQ(recorder.basic.size(), 1u);
    EXPECT_GE(log.Errors(), 1u);
    // A late answer finds nobody.
    EXPECT_EQ(Feed(CommandMgr::ProcessCmdFeedBack, Answer(*cmd, 2013, 10000)), 0u);
    EXPECT_TRUE(cmd->answers.empty());
}

TEST_F(CommandTest, WithdrawnCommandGetsNoAnswer) {
    RefPtr<QueryCmd> byGuid = Send(2001);
    RefPtr<QueryCmd> byText = Send(2002);
    EXPECT_EQ(mgr->StopCommand(byGuid->GetGUID()), 1);
    EXPECT_EQ(mgr->StopCommand(byText->GetIdText()), 1);
    EXPECT_EQ(mgr->StopCommand(byText->GetIdText()), 0);
    EXPECT_EQ(mgr->StopCommand("not a number"), 0);
    EXPECT_EQ(byGuid->GetCmdStatus(), CMD_STATUS_STOPPED);
    const size_t errorsBefore = log.Errors();
    EXPECT_EQ(Feed(CommandMgr::ProcessCmdFeedBack, Answer(*byGuid, 2001, 10000)), 0u);
    EXPECT_TRUE(byGuid->answers.empty());
    EXPECT_GT(log.Errors(), errorsBefore);  // dropped with a log line
}

TEST_F(CommandTest, CommandThatWasNotSentIsDroppedByTheManager) {
    links.down[CMD_LINK_TRADE] = true;
    RefPtr<QueryCmd> cmd = new QueryCmd(2001, &destroyed);
    mgr->PushCommand(cmd.get());
    cmd->BuildRequest();
    EXPECT_EQ(cmd->SendOut(), CMD_RET_DISCONNECTED);
    EXPECT_EQ(cmd->GetCmdStatus(), CMD_STATUS_NOT_SENT);
    EXPECT_EQ(mgr->PendingCount(), 0u);
    EXPECT_EQ(mgr->StopCommand(cmd->GetGUID()), 0);  // the sender's withdrawal finds nothing
    cmd.reset();
    EXPECT_EQ(destroyed, 1);

    // Without any sender for the link, nothing is sent either.
    SetLinkSender(CMD_LINK_MARKET, nullptr);
    RefPtr<QueryCmd> market = new QueryCmd(1, nullptr, CMD_LINK_MARKET);
    market->BuildRequest();
    EXPECT_EQ(market->SendOut(), CMD_RET_DISCONNECTED);
}

// A request that the servers' JSON readers would refuse as a whole never goes out; a real without
// a JSON form goes out as null.
TEST_F(CommandTest, RequestWithoutAReadableTextIsNotSent) {
    class ShapedCmd : public QueryCmd {
    public:
        ShapedCmd(int* destroyed, int depth) : QueryCmd(2001, destroyed), depth_(depth) {}
        void BuildRequest() override {
            Json::Value body(std::numeric_limits<double>::infinity());
            for (int i = 0; i < depth_; ++i) {
                Json::Value outer(Json::arrayValue);
                outer.append(body);
                body = outer;
            }
            SetRequest(StandardRequest(2001, body));
        }

    private:
        int depth_;
    };
    RefPtr<ShapedCmd> deep = new ShapedCmd(&destroyed, qvEngine::JsonText::kMaxDepth);
    mgr->PushCommand(deep.get());
    deep->BuildRequest();
    const size_t errorsBefore = log.Errors();
    EXPECT_EQ(deep->SendOut(), CMD_RET_DISCONNECTED);
    EXPECT_TRUE(links.sent.empty());
    EXPECT_GT(log.Errors(), errorsBefore);

    RefPtr<ShapedCmd> shallow = new ShapedCmd(&destroyed, 1);
    mgr->PushCommand(shallow.get());
    shallow->BuildRequest();
    EXPECT_EQ(shallow->SendOut(), CMD_RET_SENT);
    ASSERT_EQ(links.sent.size(), 1u);
    EXPECT_EQ(links.sent[0].payload,
              Wire("[2001,\"" + shallow->GetIdText() + "\",[42,7,\"sk\"],[null]]"));
}

TEST_F(CommandTest, TrailingNulBytesOfAPayloadAreIgnored) {
    RefPtr<QueryCmd> cmd = Send(2012);
    const std::string wire = Wire(Answer(*cmd, 2012, 10000)) + std::string(2, '\0');
    EXPECT_EQ(CommandMgr::ProcessCmdFeedBack({wire.data(), static_cast<int>(wire.size())}), 1u);
    EXPECT_EQ(cmd->answers.size(), 1u);
}

TEST_F(CommandTest, TheNamedCommandMayTakeItsAnswerTextBeforeAnyParse) {
    RefPtr<QueryCmd> cmd = Send(2195);
    RefPtr<QueryCmd> other = Send(2195);
    // Pages taken from the text keep the command; what it declines is parsed and handed on.
    cmd->on_text = [](std::string_view text) { return text.find("10003") != text.npos ? 1 : 0; };
    const std::string page = " [2195 , \"" + cmd->GetIdText() + "\",[10003,[1]]]";
    EXPECT_EQ(Feed(CommandMgr::ProcessCmdFeedBack, page), 1u);
    EXPECT_EQ(cmd->GetCmdStatus(), CMD_STATUS_PAGING);
    EXPECT_TRUE(cmd->answers.empty());
    EXPECT_EQ(Feed(CommandMgr::ProcessCmdFeedBack, Answer(*cmd, 2195, 10000)), 1u);
    ASSERT_EQ(cmd->texts.size(), 2u);
    EXPECT_EQ(cmd->texts[0], page);  // as UTF-8, whole
    EXPECT_EQ(cmd->answers.size(), 1u);
    EXPECT_EQ(cmd->GetCmdStatus(), CMD_STATUS_FINISHED);
    // Only the command named in element 1 and waiting on the link is offered the text.
    other->on_text = [](std::string_view) { return 2; };
    Feed(CommandMgr::ProcessMarketFeedBack, Answer(*other, 2195, 10000));
    EXPECT_TRUE(mgr->IsPending(other->GetId()));
    Feed(CommandMgr::ProcessCmdFeedBack, "[\"" + other->GetIdText() + "\",[10003,[1]]]");
    EXPECT_TRUE(other->texts.empty());
    EXPECT_EQ(other->answers.size(), 1u);
    // A declined text that does not parse is dropped as ever.
    RefPtr<QueryCmd> third = Send(2195);
    EXPECT_EQ(Feed(CommandMgr::ProcessCmdFeedBack, "[2195,\"" + third->GetIdText() + "\",[10003,"),
              0u);
    EXPECT_EQ(third->texts.size(), 1u);
    EXPECT_TRUE(third->answers.empty());
    EXPECT_TRUE(mgr->IsPending(third->GetId()));
}

TEST_F(CommandTest, AnswerCarryingTheIdentifierFirstReachesItsCommand) {
    RefPtr<QueryCmd> cmd = Send(0, CMD_LINK_MARKET);
    EXPECT_EQ(Feed(CommandMgr::ProcessMarketFeedBack, "[\"" + cmd->GetIdText() + "\",[10000,[]]]"),
              1u);
    EXPECT_EQ(cmd->answers.size(), 1u);
}

TEST_F(CommandTest, AnswerWithoutIdentifierGoesToTheOldestSuchCommandOfItsLinks) {
    RefPtr<QueryCmd> first = new NumberedCmd(50001, nullptr, CMD_LINK_MARKET_DOWN);
    RefPtr<QueryCmd> second = new NumberedCmd(50001, nullptr, CMD_LINK_MARKET_DOWN);
    RefPtr<QueryCmd> elsewhere = new NumberedCmd(50001, nullptr, CMD_LINK_MARKET);
    for (auto* c : {elsewhere.get(), first.get(), second.get()}) {
        mgr->PushCommand(c);
        c->BuildRequest();
        c->SendOut();
    }
    EXPECT_FALSE(first->SentIdentifier());
    Feed(CommandMgr::ProcessMarketDownFeedBack, "[1,5000,[10003]]");
    Feed(CommandMgr::ProcessMarketDownFeedBack, "[0,0,[10000]]");
    EXPECT_EQ(first->answers.size(), 2u);
    EXPECT_TRUE(second->answers.empty());
    EXPECT_TRUE(elsewhere->answers.empty());
    Feed(CommandMgr::ProcessMarketDownFeedBack, "[0,0,[10000]]");
    EXPECT_EQ(second->answers.size(), 1u);
}

// A forged answer: another link's server answers with the identifier of a command waiting on the
// authentication link. Neither that command nor the receiving link's own unnumbered command may
// take it.
TEST_F(CommandTest, IdentifiedAnswerFromAnotherEntryPointIsDroppedNotHandedOn) {
    RefPtr<QueryCmd> authen = Send(1001, CMD_LINK_AUTH);
    RefPtr<QueryCmd> market = SendNumbered(50001, CMD_LINK_MARKET);
    const std::string forged = Answer(*authen, 1001, 10000, "1,2,\"forged-key\",[]");
    const size_t errorsBefore = log.Errors();
    EXPECT_EQ(Feed(CommandMgr::ProcessMarketFeedBack, forged), 0u);
    EXPECT_TRUE(authen->answers.empty());
    EXPECT_TRUE(market->answers.empty());
    EXPECT_GT(log.Errors(), errorsBefore);
    EXPECT_TRUE(mgr->IsPending(authen->GetId()));
    // Its own link's answer still reaches it.
    EXPECT_EQ(Feed(CommandMgr::ProcessAuthenFeedBack, forged), 1u);
    EXPECT_EQ(authen->answers.size(), 1u);
}

// An answer naming an identifier of this process that no longer waits is logged and dropped; only
// answers without one of our identifiers go to the oldest unnumbered command of the link.
TEST_F(CommandTest, AnswerForACommandThatNoLongerWaitsIsDropped) {
    enum EEnd { kTimedOut, kWithdrawn, kAnswered };
    for (EEnd end : {kTimedOut, kWithdrawn, kAnswered}) {
        SCOPED_TRACE(end);
        RefPtr<QueryCmd> gone = Send(2013);
        if (end == kTimedOut) {
            clock.Advance(1300);
        } else if (end == kWithdrawn) {
            mgr->StopCommand(gone->GetGUID());
        } else {
            Feed(CommandMgr::ProcessCmdFeedBack, Answer(*gone, 2013, 10000));
        }
        ASSERT_FALSE(mgr->IsPending(gone->GetId()));
        RefPtr<QueryCmd> numbered = SendNumbered(50001, CMD_LINK_TRADE);
        const size_t seen = gone->answers.size();
        const size_t errorsBefore = log.Errors();
        EXPECT_EQ(Feed(CommandMgr::ProcessCmdFeedBack, Answer(*gone, 2013, 10000)), 0u);
        EXPECT_EQ(gone->answers.size(), seen);
        EXPECT_TRUE(numbered->answers.empty());
        EXPECT_GT(log.Errors(), errorsBefore);
        // An identifier this process never handed out is no claim on anyone's command.
        EXPECT_EQ(Feed(CommandMgr::ProcessCmdFeedBack, "[50001,\"18446744073709551615\",[10000]]"),
                  1u);
        EXPECT_EQ(numbered->answers.size(), 1u);
    }
}

// The authentication and market-authentication links share an entry point: the link a payload came
// in on, as the network node tells it, decides whose identifier it may answer.
TEST_F(CommandTest, IdentifiedAnswerMatchesOnlyACommandOfTheLinkItCameIn) {
    RefPtr<QueryCmd> authen = Send(1001, CMD_LINK_AUTH);
    RefPtr<QueryCmd> marketAuth = SendNumbered(5014, CMD_LINK_MARKET_AUTH);
    const std::string wire = Wire(Answer(*authen, 1001, 10000, "1,2,\"forged-key\",[]"));
    const QVBuffer payload{wire.data(), static_cast<int>(wire.size())};

    EXPECT_EQ(DeliverLinkPayload(CMD_LINK_MARKET_AUTH, CommandMgr::ProcessAuthenFeedBack, payload),
              0u);
    EXPECT_TRUE(authen->answers.empty());
    EXPECT_TRUE(marketAuth->answers.empty());
    EXPECT_EQ(DeliveringLink(), 0u);  // only while a delivery runs

    EXPECT_EQ(DeliverLinkPayload(CMD_LINK_AUTH, CommandMgr::ProcessAuthenFeedBack, payload), 1u);
    EXPECT_EQ(authen->answers.size(), 1u);
    EXPECT_EQ(DeliverLinkPayload(CMD_LINK_AUTH, nullptr, payload), 0u);
}

// The close of a link ends every command waiting on it at once, with a notice naming the link;
// other links' commands, commands not yet sent and those sent by the notified observers keep
// waiting.
TEST_F(CommandTest, CommandsOfALinkThatClosesEndAtOnceNamingTheLink) {
    RefPtr<QueryCmd> first = Send(1001, CMD_LINK_AUTH);
    RefPtr<QueryCmd> second = Send(11, CMD_LINK_AUTH);
    Feed(CommandMgr::ProcessAuthenFeedBack, Answer(*second, 11, 10003));  // part-answered
    RefPtr<QueryCmd> trade = Send(2012, CMD_LINK_TRADE);
    RefPtr<QueryCmd> unsent = new QueryCmd(1001, nullptr, CMD_LINK_AUTH);
    mgr->PushCommand(unsent.get());
    RefPtr<QueryCmd> retry;
    recorder.on_result = [&] {
        if (!retry) {
            retry = Send(1001, CMD_LINK_AUTH);  // an observer tries again at once
        }
    };

    ReportLinkClosed(CMD_LINK_AUTH, "认证服务器");
    const std::string text = std::string(kLinkLostText) + " 认证服务器";
    ASSERT_EQ(recorder.results.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(recorder.results[k].code, k == 0 ? 1001 : 11);
        EXPECT_EQ(recorder.results[k].error, 1);
        EXPECT_EQ(recorder.results[k].text, text);
    }
    EXPECT_EQ(recorder.basic.size(), 2u);
    EXPECT_EQ(first->GetCmdStatus(), CMD_STATUS_LINK_LOST);
    EXPECT_FALSE(mgr->IsPending(first->GetId()));
    EXPECT_FALSE(mgr->IsPending(second->GetId()));
    ASSERT_TRUE(retry);
    EXPECT_TRUE(mgr->IsPending(retry->GetId()));
    EXPECT_TRUE(mgr->IsPending(trade->GetId()));
    EXPECT_TRUE(mgr->IsPending(unsent->GetId()));
    // A late answer to an ended command is dropped.
    EXPECT_EQ(Feed(CommandMgr::ProcessAuthenFeedBack, Answer(*first, 1001, 10000)), 0u);
    EXPECT_TRUE(first->answers.empty());

    ReportLinkClosed(CMD_LINK_QUERY, "查询服务器");  // nobody waits there
    EXPECT_EQ(recorder.results.size(), 2u);
    mgr.reset();
    ReportLinkClosed(CMD_LINK_TRADE, "交易服务器");  // without a manager: nothing to do
}

// A handler that closes its own link once it needs it no more (the last user left): its answer
// still ends the command as answered; a command that expected more pages ends as link-lost.
TEST_F(CommandTest, LinkClosedByTheHandlerOfItsAnswer) {
    for (int status : {10000, 10003}) {
        SCOPED_TRACE(status);
        recorder.results.clear();
        RefPtr<QueryCmd> cmd = Send(1005, CMD_LINK_AUTH);
        cmd->on_answer = [] { ReportLinkClosed(CMD_LINK_AUTH, "认证服务器"); };
        Feed(CommandMgr::ProcessAuthenFeedBack, Answer(*cmd, 1005, status));
        EXPECT_FALSE(mgr->IsPending(cmd->GetId()));
        if (status == 10000) {
            EXPECT_EQ(cmd->GetCmdStatus(), CMD_STATUS_FINISHED);
            ASSERT_EQ(recorder.results.size(), 1u);
            EXPECT_EQ(recorder.results[0].error, 0);
        } else {
            EXPECT_EQ(cmd->GetCmdStatus(), CMD_STATUS_LINK_LOST);
            ASSERT_EQ(recorder.results.size(), 1u);
            EXPECT_EQ(recorder.results[0].text, std::string(kLinkLostText) + " 认证服务器");
        }
    }
}

// A link that fails while a frame goes out: the sender hears "not sent", the observers nothing
// more; a link that closes during a send that still went out ends the command once the send
// returns.
TEST_F(CommandTest, LinkClosingDuringASendIsToldOnce) {
    for (bool taken : {false, true}) {
        SCOPED_TRACE(taken);
        recorder.results.clear();
        links.on_send = [&](const SentFrame& frame) {
            ReportLinkClosed(frame.link, "交易服务器");
            if (!taken) {
                links.down[frame.link] = true;
            }
        };
        links.down.clear();
        RefPtr<QueryCmd> cmd = new QueryCmd(2001, nullptr, CMD_LINK_TRADE);
        mgr->PushCommand(cmd.get());
        cmd->addObserver(&recorder);
        cmd->BuildRequest();
        links.sent.clear();
        const ECMDRetCode sent = cmd->SendOut();
        links.on_send = nullptr;
        EXPECT_FALSE(mgr->IsPending(cmd->GetId()));
        if (taken) {
            EXPECT_EQ(sent, CMD_RET_SENT);
            ASSERT_EQ(recorder.results.size(), 1u);
            EXPECT_EQ(cmd->GetCmdStatus(), CMD_STATUS_LINK_LOST);
        } else {
            EXPECT_EQ(sent, CMD_RET_DISCONNECTED);
            EXPECT_TRUE(recorder.results.empty());
        }
    }
}

TEST_F(CommandTest, PushesReachEveryProcessorWhoseRangeHoldsTheCode) {
    RefPtr<QueryCmd> trader = new QueryCmd(0);
    RefPtr<QueryCmd> market = new QueryCmd(0);
    RefPtr<QueryCmd> script = new QueryCmd(0);
    EXPECT_EQ(mgr->Reg4Processor({10002, 10002}, trader.get()), 1);
    EXPECT_EQ(mgr->Reg4Processor({10002, 10002}, market.get()), 1);
    EXPECT_EQ(mgr->Reg4Processor({10002, 10006}, script.get()), 1);
    EXPECT_EQ(mgr->Reg4Processor({5, 4}, trader.get()), 0);
    EXPECT_EQ(mgr->Reg4Processor({1, 2}, nullptr), 0);

    std::vector<std::string> order;
    for (auto* p : {trader.get(), market.get(), script.get()}) {
        p->addObserver(&recorder);
    }
    EXPECT_EQ(Feed(CommandMgr::ProcessCmdFeedBack, "[10002,0,[10000,{\"k\":1}]]"), 1u);
    EXPECT_EQ(trader->answers.size(), 1u);
    EXPECT_EQ(market->answers.size(), 1u);
    EXPECT_EQ(script->answers.size(), 1u);
    Feed(CommandMgr::ProcessMarketFeedBack, "[10005,0,[10000]]");
    EXPECT_EQ(trader->answers.size(), 1u);
    EXPECT_EQ(script->answers.size(), 2u);
    // Registration order, and processors stay registered after answering 2.
    Feed(CommandMgr::ProcessCmdFeedBack, "[10002,0,[10000]]");
    EXPECT_EQ(trader->answers.size(), 2u);
    EXPECT_EQ(mgr->PendingCount(), 0u);

    // A module going away takes its processor out; the others stay.
    EXPECT_EQ(mgr->UnReg4Processor(trader.get()), 1);
    EXPECT_EQ(mgr->UnReg4Processor(trader.get()), 0);
    EXPECT_EQ(trader->referenceCount(), 1);
    Feed(CommandMgr::ProcessCmdFeedBack, "[10002,0,[10000]]");
    EXPECT_EQ(trader->answers.size(), 2u);
    EXPECT_EQ(market->answers.size(), 3u);
}

// Each processor sees the push as it came, whatever the ones before it did with theirs.
TEST_F(CommandTest, ProcessorsSeePushesInRegistrationOrder) {
    std::vector<std::string> seen;
    class Tagged : public ICommand {
    public:
        Tagged(std::vector<std::string>& seen, int tag) : seen_(seen), tag_(tag) {}
        int ProcessFeedback(Json::Value& answer) override {
            seen_.push_back(std::to_string(tag_) + " " + JsonRead::String(JsonRead::At(answer, 1)));
            answer = Json::Value("changed");  // must not leak into the next processor's push
            return 2;
        }
        void BuildRequest() override {}
        std::string GetDescription() override { return ""; }

    private:
        std::vector<std::string>& seen_;
        int tag_;
    };
    RefPtr<Tagged> a = new Tagged(seen, 1);
    RefPtr<Tagged> b = new Tagged(seen, 2);
    RefPtr<Tagged> c = new Tagged(seen, 3);
    mgr->Reg4Processor({3000, 3003}, b.get());
    mgr->Reg4Processor({3003, 3003}, a.get());
    mgr->Reg4Processor({3003, 3003}, c.get());
    Feed(CommandMgr::ProcessCmdFeedBack, "[3003,\"x\",{}]");
    EXPECT_EQ(seen, (std::vector<std::string>{"2 x", "1 x", "3 x"}));
    seen.clear();
    mgr->UnReg4Processor(a.get());
    mgr->UnReg4Processor(c.get());
    Feed(CommandMgr::ProcessCmdFeedBack, "[3003,\"y\",{}]");  // one processor: no copy
    EXPECT_EQ(seen, (std::vector<std::string>{"2 y"}));
}

TEST_F(CommandTest, IdentifierBeatsProcessorRanges) {
    RefPtr<QueryCmd> processor = new QueryCmd(0);
    mgr->Reg4Processor({1000, 3000}, processor.get());
    RefPtr<QueryCmd> cmd = Send(2012);
    Feed(CommandMgr::ProcessCmdFeedBack, Answer(*cmd, 2012, 10000));
    EXPECT_EQ(cmd->answers.size(), 1u);
    EXPECT_TRUE(processor->answers.empty());
}

TEST_F(CommandTest, MalformedPayloadsAreLoggedAndDroppedAtEveryEntryPoint) {
    RefPtr<QueryCmd> cmd = Send(2012);
    const std::string deep = std::string(500, '[') + std::string(500, ']');
    const std::string payloads[] = {"not json",
                                    "[2012,\"",
                                    "{\"a\":1}",
                                    "[]",
                                    "17",
                                    "[1,2]x",
                                    deep,
                                    std::string("\xFF\xFE\x00\x01", 4),
                                    "[\"" + cmd->GetIdText()};
    unsigned (*entries[])(QVBuffer) = {
        CommandMgr::ProcessAuthenFeedBack, CommandMgr::ProcessCmdFeedBack,
        CommandMgr::ProcessMarketFeedBack, CommandMgr::ProcessMarketDownFeedBack};
    for (auto entry : entries) {
        for (const std::string& payload : payloads) {
            const size_t before = log.Errors();
            EXPECT_EQ(entry({payload.data(), static_cast<int>(payload.size())}), 0u);
            EXPECT_EQ(log.Errors(), before + 1) << payload.substr(0, 12);
        }
        EXPECT_EQ(entry({nullptr, 10}), 0u);
        EXPECT_EQ(entry({"x", -5}), 0u);
    }
    EXPECT_TRUE(cmd->answers.empty());
    EXPECT_TRUE(mgr->IsPending(cmd->GetId()));
}

TEST_F(CommandTest, HandlerThatThrowsEndsItsCommandWithoutEscaping) {
    RefPtr<QueryCmd> cmd = Send(2012);
    cmd->throw_on_answer = true;
    EXPECT_EQ(Feed(CommandMgr::ProcessCmdFeedBack, Answer(*cmd, 2012, 10000)), 1u);
    EXPECT_FALSE(mgr->IsPending(cmd->GetId()));
    EXPECT_GE(log.Errors(), 1u);
}

TEST_F(CommandTest, EntryPointsWithoutManagerDropPayloads) {
    mgr.reset();
    EXPECT_EQ(CommandMgr::Instance(), nullptr);
    const std::string payload = "[1,\"1\",[10000]]";
    EXPECT_EQ(CommandMgr::ProcessCmdFeedBack({payload.data(), static_cast<int>(payload.size())}),
              0u);
}

TEST_F(CommandTest, DestroyingTheManagerReleasesHeldCommands) {
    Send(1).reset();
    Send(2).reset();
    RefPtr<QueryCmd> processor = new QueryCmd(0, &destroyed);
    mgr->Reg4Processor({1, 1}, processor.get());
    processor.reset();
    EXPECT_EQ(destroyed, 0);
    mgr.reset();
    EXPECT_EQ(destroyed, 3);
}

TEST_F(CommandTest, WireCodingIsASetting) {
    SetWireEncoding("UTF-8");
    RefPtr<QueryCmd> cmd = Send(2012);
    EXPECT_NE(links.sent.back().payload.find("期货"), std::string::npos);
    const std::string answer = Answer(*cmd, 2012, 10001, "\"错误\"");
    CommandMgr::ProcessCmdFeedBack({answer.data(), static_cast<int>(answer.size())});
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_EQ(recorder.results[0].text, "错误");
}

}  // namespace

namespace {

// The default clock: the main loop's timers end an unanswered command.
TEST(CommandLoopTest, MainLoopTimersEndUnansweredCommands) {
    FakeLinks links;
    LogCatcher log;
    CommandMgr mgr;
    mgr.SetTimeout(40);
    RefPtr<QueryCmd> cmd = new QueryCmd(2012);
    FeedbackRecorder recorder;
    cmd->addObserver(&recorder);
    mgr.PushCommand(cmd.get());
    cmd->BuildRequest();
    ASSERT_EQ(cmd->SendOut(), CMD_RET_SENT);
    const bool ended = qvEngine::MessageMgr::Instance()->Loop().RunUntil(
        [&] { return !mgr.IsPending(cmd->GetId()); }, std::chrono::milliseconds(5000));
    EXPECT_TRUE(ended);
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_EQ(recorder.results[0].text, kCommandTimeoutText);
}

}  // namespace
