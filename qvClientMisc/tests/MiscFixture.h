// The client-misc node in a registry of its own with a command manager on a hand-driven clock;
// the trade link's payloads are recorded, and the test answers them.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "ClientMiscImpl.h"
#include "MiscCommand.h"
#include "TestSupport.h"
#include "hostLib/CodingConv.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"

namespace clientmisc::test {

// Keeps every result record and loading notice it hears.
class ResultRecorder : public qvEngine::IFeedbackObserver, public qvEngine::ILoadingObserver {
public:
    void Update(FeedbackParam* param) override { results.emplace_back(param); }
    void Update(qvEngine::SLoadingInfo& info) override { loading.push_back(info); }
    std::vector<qvEngine::RefPtr<FeedbackParam>> results;
    std::vector<qvEngine::SLoadingInfo> loading;
};

class MiscFixture : public ::testing::Test {
protected:
    void SetUp() override {
        manager_ = std::make_unique<hostLib::CommandMgr>(&clock_);
        core_ = std::make_unique<qvCore>();
        node_ = new ClientMiscImpl;
        core_->AddNode(NODE_CLIENT_MISC, node_);
        core_->InitNodes();
    }
    void TearDown() override {
        core_->ReleaseNodes();
        manager_.reset();
        core_->RemoveNode(NODE_CLIENT_MISC);
        delete node_;
        core_.reset();
    }

    // The requests sent so far, parsed.
    std::vector<Json::Value> Requests() const {
        std::vector<Json::Value> parsed;
        for (const hostLib::test::SentFrame& frame : links_.sent) {
            parsed.push_back(hostLib::test::Parsed(frame));
        }
        return parsed;
    }
    // Answers a request with R through the trade link's entry point.
    void Answer(const Json::Value& request, const std::string& r) {
        const std::string wire =
            hostLib::test::Wire("[" + qvEngine::JsonText::Write(request[0]) + "," +
                                qvEngine::JsonText::Write(request[1]) + "," + r + "]");
        hostLib::CommandMgr::ProcessCmdFeedBack(QVBuffer{wire.data(), int(wire.size())});
    }
    // Sends through op, answers its one request with r and returns what the observer heard.
    template <typename Op>
    std::vector<qvEngine::RefPtr<FeedbackParam>> Exchange(Op op, const std::string& r) {
        ResultRecorder observer;
        EXPECT_EQ(op(&observer), CMD_RET_SENT);
        Answer(Requests().back(), r);
        return observer.results;
    }

    hostLib::test::FakeClock clock_;
    hostLib::test::FakeLinks links_;  // header [42, 7, "sk"]
    std::unique_ptr<hostLib::CommandMgr> manager_;
    std::unique_ptr<qvCore> core_;
    ClientMiscImpl* node_ = nullptr;
};

}  // namespace clientmisc::test
