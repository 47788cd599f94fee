// Open from the user interface's order object to the trader node's return: the object read and
// checked, the confirmation step, the record built and handed to the trader node, which builds the
// request, logs it and sends it to a trade link that takes a copy of it. After each round the
// command is withdrawn and the stored copy dropped, so that every round starts alike.
//
// Baseline, in the same run: the trader node's SubmitOperate with the same record built
// beforehand, through the same link. The goal is within 1.5x of it.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <string>

#include "FakeNetworkNode.h"
#include "ScratchRoot.h"
#include "TradeKit/OrderEntry.h"
#include "TradingMarket.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/CommandTypes.h"
#include "qvTime/CServerTime.h"
#include "qvTraderImpl.h"

namespace {

constexpr int kUser = 880001;

// The last failure text the entries told (a run that sends nothing says why).
std::string g_prompt;

// The logs keep the folder they were opened in: one scratch root for the whole run.
void UseScratchRoot() {
    static qvbench::ScratchRoot root;
}

const char kOrder[] = R"({"direction":0,"instrument_id":"rb2410","hedge_flag":0,"volume":3,
    "price":3500,"cond_type":1,"up_type":4,"up_level":[20,5],"down_type":1,"down_level":30,
    "down_price":[2,2]})";

// The trader node, a market node that knows the instruments, a network node that knows the user, a
// server clock and the command manager, with a trade link that takes every payload.
class Desk {
public:
    Desk() {
        AddTradingInstruments(market_);
        network_.info.InvestorId = kUser;
        time_.SetServerTime(1717416000);
        hostLib::SetHeaderSource([] { return hostLib::SCmdHeader{kUser, 31, "sk-bench"}; });
        hostLib::SetLinkSender(hostLib::CMD_LINK_TRADE, [this](const char* data, int length, int) {
            taken_.assign(data, static_cast<size_t>(length));
            return 1;
        });
        core_.AddNode(NODE_MARKET, &market_);
        core_.AddNode(NODE_NETWORK, &network_);
        core_.AddNode(NODE_TIME, &time_);
        core_.AddNode(NODE_TRADER, &node_);
        tradeKit::SetErrorPromptCallback([](const char* text) { g_prompt = text; });
    }
    ~Desk() {
        tradeKit::SetErrorPromptCallback(nullptr);
        core_.RemoveNode(&node_);
        core_.RemoveNode(&time_);
        core_.RemoveNode(&network_);
        core_.RemoveNode(&market_);
        hostLib::SetLinkSender(hostLib::CMD_LINK_TRADE, nullptr);
        hostLib::SetHeaderSource(nullptr);
    }
    qvTraderImpl& node() { return node_; }
    // Withdraws the command of the order and drops the stored copy.
    void Forget(const std::string& requestId) {
        node_.StopCommand(requestId);
        node_.GetSubmitInfos(kUser).Clear();
        qvEngine::MainLoop().RunReady();
    }

private:
    qvCore core_;
    FakeMarketNode market_;
    FakeNetworkNode network_;
    CServerTime time_{[] { return uint64_t{1000}; }};
    hostLib::CommandMgr manager_;
    qvTraderImpl node_;
    std::string taken_;  // the last payload the link took
};

Json::Value OrderObject() {
    Json::Value order;
    if (!qvEngine::JsonText::Parse(kOrder, &order)) {
        std::abort();
    }
    return order;
}

void BM_OpenFromTheObject(benchmark::State& state) {
    UseScratchRoot();
    Desk desk;
    const Json::Value order = OrderObject();
    tradeKit::Submit_Output out;
    for (auto _ : state) {
        Json::Value copy = order;  // the entries take the object by reference
        if (tradeKit::Open(copy, &out) != 1) {
            state.SkipWithError(("not sent: " + g_prompt).c_str());
            break;
        }
        desk.Forget(out.RequestId);
    }
}
BENCHMARK(BM_OpenFromTheObject);

// The record Open builds from the object, built once by Open itself and kept.
void BM_SubmitOperateBuiltBeforehand(benchmark::State& state) {
    UseScratchRoot();
    Desk desk;
    Json::Value order = OrderObject();
    tradeKit::Submit_Output out;
    if (tradeKit::Open(order, &out) != 1) {
        state.SkipWithError(("not sent: " + g_prompt).c_str());
        return;
    }
    qvEngine::RefPtr<qvEngine::SSubmitInfo> info =
        new qvEngine::SSubmitInfo(*desk.node().FindSubmitInfo(kUser, out.RequestId));
    desk.Forget(out.RequestId);
    for (auto _ : state) {
        Json::Value copy = order;  // the same copy as the other side makes
        benchmark::DoNotOptimize(copy);
        if (desk.node().SubmitOperate(info.get(), nullptr) != CMD_RET_SENT) {
            state.SkipWithError(("not sent: " + g_prompt).c_str());
            break;
        }
        desk.Forget(info->RequestId);
    }
}
BENCHMARK(BM_SubmitOperateBuiltBeforehand);

}  // namespace

BENCHMARK_MAIN();
