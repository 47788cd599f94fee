// The client-base node in a registry of its own, beside a fake network node and a real server
// clock; the authentication link's payloads are recorded, and the test answers them.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "ClientBaseFacade.h"
#include "FakeNetwork.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/AuthenInfo.h"
#include "qvTime/CServerTime.h"

namespace clientbase::test {

// The dummy client token the tests' deployment settings hold.
inline constexpr const char kTestToken[] = "dummytokenfortests0000000000000000000000";

class AuthenRecorder : public qvEngine::IAuthenObserver {
public:
    void Update(SAuthenInfo* info) override { got.emplace_back(info); }
    std::vector<qvEngine::RefPtr<SAuthenInfo>> got;
};

class NodeFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The "Trade" entry of the log-in settings: the authentication server on both lines.
    void SetAuthServer(const std::string& cncHost,
                       int cncPort,
                       const std::string& ctcHost,
                       int ctcPort);
    // The payloads sent on the authentication link so far, parsed.
    std::vector<Json::Value> Requests() const;
    // Answers a request with R through the link's data callback.
    unsigned Answer(const Json::Value& request, const std::string& r);
    // Runs the main loop until done() holds (at most timeoutMs).
    static bool RunUntil(const std::function<bool()>& done, int timeoutMs = 2000);

    std::string scratch_;
    std::unique_ptr<qvCore> core_;
    FakeNetwork* network_ = nullptr;
    ClientBaseFacade* node_ = nullptr;
    CServerTime* clock_ = nullptr;
    std::vector<std::string> sent_;  // wire payloads on the authentication link
    int send_result_ = 1;            // what the authentication link's sender reports
};

}  // namespace clientbase::test
