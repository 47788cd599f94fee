// What each operation sends: the code, the standard header and the body; the reserved operations
// and an absent observer.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ProgramHeader.h"
#include "ScriptFixture.h"
#include "qvEngine/Log.h"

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

// Each command names itself in the event log by its description: here when it times out. The
// descriptions are the system's own texts (4503 shares 4501's).
TEST_F(RequestsTest, EachCommandIsNamedInTheLogByItsDescription) {
    SPTrader program;
    program.id = 12;
    program.file = "ma.lua";
    const SPTraderTestInfo test;
    struct SCase {
        std::function<int()> Op;
        int Code;
        const char* Description;
    };
    const std::vector<SCase> cases = {
        {[&] { return node_->AddPTrader(program, nullptr); }, 4501, "添加交易程序..."},
        {[&] { return node_->DeletePTrader(12, nullptr); }, 4502, "删除交易程序..."},
        {[&] { return node_->ModifyPTrader(program, nullptr); }, 4503, "添加交易程序..."},
        {[&] { return node_->CreateStageInstance(12, 3, nullptr); }, 4504, "新建实战实例..."},
        {[&] { return node_->HaltInstance("i-1", nullptr); }, 4505, "停止实例..."},
        {[&] { return node_->QueryPTraders(nullptr); }, 4506, "列表交易程序..."},
        {[&] { return node_->QueryPTradersBy(2, nullptr); }, 4506, "列表交易程序..."},
        {[&] { return node_->QueryInstances(77, nullptr); }, 4507, "列表自动交易模型实例..."},
        {[&] { return node_->CreateSandboxInstance(12, 1, test, nullptr); }, 4508,
         "新建交易模型测试实例..."},
        {[&] { return node_->PauseInstance("i-1", nullptr); }, 4509, "暂停运行实例..."},
        {[&] { return node_->ResumeInstance("i-1", nullptr); }, 4510, "继续运行实例..."},
        {[&] { return node_->QueryInstanceCode("i-1", nullptr); }, 4511,
         "列表交易模型实例的代码..."},
        {[&] { return node_->QueryInstanceTrades("i-1", nullptr); }, 4512,
         "列表交易模型实例的成交明细..."},
        {[&] { return node_->QueryInstanceReport("i-1", nullptr); }, 4513,
         "列表交易模型实例的评估报告..."},
        {[&] { return node_->QueryPTraderTemps(nullptr); }, 4514, "列表交易模型模版..."},
        {[&] { return node_->QueryPTraderTempCode("t.lua", nullptr); }, 4515,
         "查询交易模型模版代码..."},
        {[&] { return node_->QueryInstanceLog("i-1", "2024", nullptr); }, 4516,
         "查询自动交易运行日志..."},
        {[&] { return node_->QueryPTraderCode(12, nullptr); }, 4517, "查询自动交易模型代码..."},
        {[&] { return node_->CreateBackTestInstance(12, 1, test, nullptr); }, 4518,
         "新建交易模型回测实例..."},
        {[&] { return node_->QueryTradeTimeSpan(12, 4, nullptr); }, 4519,
         "查询交易模型换月逻辑..."},
        {[&] { return node_->QueryInstanceTradeTimeSpan("i-1", 4, nullptr); }, 4520,
         "查询交易模型实例换月逻辑..."},
    };
    const auto timedOut = [] {
        std::ifstream in(qvEngine::CLog::instance()->Path());
        std::vector<std::string> names;
        const std::string mark = "[Command] [请求超时 ";
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(mark);
            if (at != std::string::npos) {
                names.push_back(line.substr(at + mark.size()));
            }
        }
        return names;
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Code);
        const size_t before = timedOut().size();
        ASSERT_EQ(c.Op(), CMD_RET_SENT);
        EXPECT_EQ(Requests().back()[0], c.Code);
        clock_.Advance(hostLib::CommandMgr::kDefaultTimeoutMs * 2);
        ASSERT_EQ(manager_->PendingCount(), 0u);
        const std::vector<std::string> names = timedOut();
        ASSERT_EQ(names.size(), before + 1);
        EXPECT_EQ(names.back(), std::string(c.Description) + "]");
    }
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
