// The trader node in a registry of its own, beside hostLib's command manager; the trade link's
// payloads are recorded and the test answers them through the manager.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostLib/CommandMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/qvCore.h"
#include "qvTraderImpl.h"

namespace qvtrader::test {

// The header every request carries in these tests.
inline constexpr int kInvestorId = 880001;
inline constexpr int kSessionId = 31;
inline constexpr const char kSessionKey[] = "sk-test-1";

struct SSent {
    int MsgType = 0;
    Json::Value Request;  // parsed (UTF-8)
    std::string Wire;     // the bytes as sent, in the wire coding
};

class BasicFeedbackRecorder : public qvEngine::IBasicFeedbackObserver {
public:
    void Update(qvEngine::SBasicFeedback& feedback) override { got.push_back(feedback); }
    std::vector<qvEngine::SBasicFeedback> got;
};

class SyncRecorder : public qvEngine::ITradeSyncObserver {
public:
    void Update(unsigned long kinds, int user) override { got.emplace_back(kinds, user); }
    std::vector<std::pair<unsigned long, int>> got;
};

class TraderFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The payloads sent on the trade link so far.
    const std::vector<SSent>& Sent() const { return sent_; }
    // Answers a request with the result element r (JSON text) through the trade entry point.
    unsigned Answer(const Json::Value& request, const std::string& r);
    // The command log's last line without its time.
    static std::string LastSubmitLogLine();

    std::unique_ptr<qvCore> core_;
    std::unique_ptr<qvTraderImpl> node_;
    std::unique_ptr<hostLib::CommandMgr> manager_;
    std::vector<SSent> sent_;
    int send_result_ = 1;  // what the trade link's sender reports
    std::function<void()> on_send_;
};

}  // namespace qvtrader::test
