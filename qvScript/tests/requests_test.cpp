// What each operation sends: the code, the standard header and the body; the reserved operations
// and an absent observer.
#include <functional>

#include "ProgramHeader.h"
#include "ScriptFixture.h"

namespace script::test {
namespace {

using qvEngine::SPTrader;
using qvEngine::SPTraderTestInfo;

class RequestsTest : public ScriptFixture {};

Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(qvEngine::JsonText::Parse(text, &value)) << text;
    return value;
}

TEST_F(RequestsTest, EveryOperationSendsItsCodeHeaderAndBody) {
    SPTrader program;
    program.id = 12;
    program.file = "ma.lua";
    program.name = "均线";
    program.code = "x=1\n";
    std::string text;
    ComposeHeader(program, &text);
    const std::string quoted = qvEngine::JsonText::Write(Json::Value(text));
    SPTraderTestInfo sandbox;
    sandbox.init_cash = 5000000000;
    SPTraderTestInfo backtest = sandbox;
    backtest.start_date = "2024-01-02";
    backtest.end_date = "2024-03-29";
    SPTraderTestInfo withInstrument = backtest;
    withInstrument.init_instrument = "rb2410";

    struct SCase {
        std::function<int(qvScript::Observer*)> Op;
        int Code;
        const char* Body;
    };
    RecordKeeper o;
    const std::vector<SCase> cases = {
        {[&](auto* o) { return node_->AddPTrader(program, o); }, 4501, nullptr},
        {[&](auto* o) { return node_->DeletePTrader(12, o); }, 4502, "[12]"},
        {[&](auto* o) { return node_->ModifyPTrader(program, o); }, 4503, nullptr},
        {[&](auto* o) { return node_->CreateStageInstance(12, 3, o); }, 4504, "[12,3]"},
        {[&](auto* o) { return node_->HaltInstance("i-1", o); }, 4505, "[\"i-1\"]"},
        {[&](auto* o) { return node_->QueryPTraders(o); }, 4506, "[\"all\"]"},
        {[&](auto* o) { return node_->QueryPTradersBy(2, o); }, 4506, "[2]"},
        {[&](auto* o) { return node_->QueryInstances(77, o); }, 4507, "[{\"uid\":77}]"},
        {[&](auto* o) { return node_->CreateSandboxInstance(12, 1, sandbox, o); }, 4508,
         "[12,1,{\"init_cash\":5000000000}]"},
        {[&](auto* o) { return node_->PauseInstance("i-1", o); }, 4509, "[\"i-1\"]"},
        {[&](auto* o) { return node_->ResumeInstance("i-1", o); }, 4510, "[\"i-1\"]"},
        {[&](auto* o) { return node_->QueryInstanceCode("i-1", o); }, 4511, "[\"i-1\"]"},
        {[&](auto* o) { return node_->QueryInstanceTrades("i-1", o); }, 4512,
         "{\"ptrader_instance_id\":\"i-1\"}"},
        {[&](auto* o) { return node_->QueryInstanceReport("i-1", o); }, 4513,
         "{\"ptrader_instance_id\":\"i-1\"}"},
        {[&](auto* o) { return node_->QueryPTraderTemps(o); }, 4514, "{}"},
        {[&](auto* o) { return node_->QueryPTraderTempCode("t.lua", o); }, 4515, "[\"t.lua\"]"},
        {[&](auto* o) { return node_->QueryInstanceLog("i-1", "2024", o); }, 4516,
         "[\"i-1\",\"2024\"]"},
        {[&](auto* o) { return node_->QueryPTraderCode(12, o); }, 4517, "[12]"},
        {[&](auto* o) { return node_->CreateBackTestInstance(12, 1, backtest, o); }, 4518,
         "[12,1,{\"end_date\":\"2024-03-29\",\"init_cash\":5000000000,"
         "\"start_date\":\"2024-01-02\"}]"},
        {[&](auto* o) { return node_->CreateBackTestInstance(12, 1, withInstrument, o); }, 4518,
         "[12,1,{\"end_date\":\"2024-03-29\",\"init_cash\":5000000000,"
         "\"init_instrument\":\"rb2410\",\"start_date\":\"2024-01-02\"}]"},
        {[&](auto* o) { return node_->QueryTradeTimeSpan(12, 4, o); }, 4519, "[12,4]"},
        {[&](auto* o) { return node_->QueryInstanceTradeTimeSpan("i-1", 4, o); }, 4520,
         "[\"i-1\",4]"},
    };
    for (const SCase& c : cases) {
        const size_t before = links_.sent.size();
        EXPECT_EQ(c.Op(&o), CMD_RET_SENT) << c.Code;
        ASSERT_EQ(links_.sent.size(), before + 1) << c.Code;
        EXPECT_EQ(links_.sent.back().link, 1u) << c.Code;  // the trade link
        const Json::Value request = Requests().back();
        ASSERT_EQ(request.size(), 4u);
        EXPECT_EQ(request[0], c.Code);
        EXPECT_TRUE(request[1].isString());
        EXPECT_EQ(request[2], Parse("[42,7,\"sk\"]")) << c.Code;
        const std::string body = c.Body != nullptr ? c.Body
                                 : c.Code == 4501  ? "[\"ma.lua\"," + quoted + "]"
                                                   : "[12,\"ma.lua\"," + quoted + "]";
        EXPECT_EQ(request[3], Parse(body)) << c.Code;
    }
    EXPECT_EQ(manager_->PendingCount(), cases.size());
    EXPECT_TRUE(o.got.empty());
}

TEST_F(RequestsTest, ReservedOperationsSendNothing) {
    EXPECT_EQ(node_->ReservedA(1, 2, 3), 1);
    EXPECT_EQ(node_->ReservedB(1, 2), 1);
    EXPECT_EQ(node_->ReservedC(1, 2), 1);
    EXPECT_EQ(node_->ReservedD(1, 2), 1);
    EXPECT_TRUE(links_.sent.empty());
}

// Without an observer the command still goes out and its answer is taken.
TEST_F(RequestsTest, NullObserverStillSends) {
    EXPECT_EQ(node_->DeletePTrader(5, nullptr), CMD_RET_SENT);
    ASSERT_EQ(links_.sent.size(), 1u);
    Answer(Requests()[0], "[10000]");
    EXPECT_EQ(manager_->PendingCount(), 0u);
}

// A command the link does not take is withdrawn at once: nobody hears of it later.
TEST_F(RequestsTest, UnsentCommandIsWithdrawn) {
    links_.down[1] = true;
    RecordKeeper o;
    EXPECT_EQ(node_->QueryPTraders(&o), CMD_RET_DISCONNECTED);
    EXPECT_EQ(node_->HaltInstance("i", &o), CMD_RET_DISCONNECTED);
    EXPECT_EQ(manager_->PendingCount(), 0u);
    clock_.Advance(hostLib::CommandMgr::kDefaultTimeoutMs * 2);
    EXPECT_TRUE(o.got.empty());
}

}  // namespace
}  // namespace script::test
