// The market node in a registry of its own, beside a network node that records what the node asks
// of the market-authentication link, the real client-base node (it makes the command manager and
// keeps the log-in settings) and a real server clock. Payloads sent on the links are recorded per
// link; the test answers them as the servers would.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ClientBaseFacade.h"
#include "FakeNetworkNode.h"
#include "MarketNode.h"
#include "hostLib/CommandLinks.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/qvCore.h"
#include "qvTime/CServerTime.h"

namespace market::test {

inline constexpr const char kTestToken[] = "dummytokenfortests0000000000000000000000";

class MarketNetwork : public FakeNetworkNode {
public:
    int ConnectMarketAuthServer(const std::string& host, int port) override {
        auth_connects.emplace_back(host, port);
        auth_open = !refuse_connect;
        return refuse_connect ? 0 : 1;
    }
    int CloseMarketAuthServer() override {
        ++auth_closes;
        auth_open = false;
        return 1;
    }
    void SetMarketAuthCallbacks(SLinkCallbacks callbacks) override { auth_callbacks = callbacks; }
    int SendRealMarketCmd(SRealMarketCmd* cmd) override {
        realtime.push_back(*cmd);
        return 1;
    }

    std::vector<std::pair<std::string, int>> auth_connects;
    int auth_closes = 0;
    bool auth_open = false;
    bool refuse_connect = false;
    SLinkCallbacks auth_callbacks;
    std::vector<SRealMarketCmd> realtime;
};

class LoadingRecorder : public qvEngine::ILoadingObserver {
public:
    void Update(qvEngine::SLoadingInfo& info) override { got.push_back(info); }
    std::vector<qvEngine::SLoadingInfo> got;
};

class MarketFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // The network node the registry gets; suites that need more of it make their own.
    virtual MarketNetwork* MakeNetwork() { return new MarketNetwork; }
    void TearDown() override;

    // The "Market" entry of the log-in settings.
    void SetMarketEntry(const std::string& cncHost,
                        int cncPort,
                        const std::string& ctcHost,
                        int ctcPort);
    // The requests sent on a link so far, parsed.
    std::vector<Json::Value> Sent(unsigned link) const;
    // The request of a code on a link (null value when none was sent).
    Json::Value SentCode(unsigned link, int code) const;
    // Answers a request [code, id, ...] with [code, id, R] through the entry point of its link.
    void Answer(unsigned link, const Json::Value& request, const std::string& r);

    std::string scratch_;
    std::unique_ptr<qvCore> core_;
    MarketNetwork* network_ = nullptr;
    ClientBaseFacade* base_ = nullptr;
    CServerTime* clock_ = nullptr;
    qvMarketImpl* node_ = nullptr;
    std::map<unsigned, std::vector<std::string>> sent_;  // wire payloads per link
};

}  // namespace market::test
