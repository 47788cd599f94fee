// The trading library's list of real-time market servers against the simulated broker: the
// market-server request (1010) travels over the authentication link and its answer, not what the
// network node knew before, reaches the listener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoopWait.h"
#include "TradeKit/NetStatus.h"
#include "TradeKitSession.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"

namespace {

class ListRecorder : public tradeKit::IServerConnectTestListener {
public:
    void OnServerList(std::vector<tradeKit::SServerAddr>& servers) override {
        std::vector<std::string> list;
        for (const tradeKit::SServerAddr& server : servers) {
            list.push_back(server.Host + ":" + std::to_string(server.Port));
        }
        lists.push_back(list);
    }
    void OnTestResult(const tradeKit::SServerAddr&, int) override {}
    void OnTestFinished() override {}
    std::vector<std::vector<std::string>> lists;
};

class TradeKitNetE2E : public qvsim::TradeKitSuite {};

TEST_F(TradeKitNetE2E, TheMarketServerListIsTheBrokersAnswer) {
    StartBroker();
    Init();
    auto* network = qvGetNode<qvNetwork>(NODE_NETWORK);
    ASSERT_NE(network, nullptr);
    network->GetServerList()->Market = {{"10.9.9.9", 1}};  // what the answer replaces

    ListRecorder listener;
    tradeKit::FetchMarketServerList(&listener);
    ASSERT_TRUE(
        qvsim::RunLoopUntil([&] { return !listener.lists.empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(listener.lists,
              (std::vector<std::vector<std::string>>{{broker_->Address("market")}}));
    size_t requests = 0;
    for (const Json::Value& frame : broker_->Records("auth", "frame")) {
        const Json::Value& request = frame["json"];
        requests += request.isArray() && !request.empty() && request[0].asInt() == 1010 ? 1 : 0;
    }
    EXPECT_EQ(requests, 1u);
    EXPECT_TRUE(prompts_.empty());
}

}  // namespace
