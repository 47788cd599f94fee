// The script node in a registry of its own with a command manager on a hand-driven clock, a server
// clock standing still and a client-misc node; the trade link's payloads are recorded, the test
// answers them and pushes notices through the link's entry point, and the script notices sent or
// posted on the main loop are kept.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "ClientMiscImpl.h"
#include "ScriptImpl.h"
#include "TestSupport.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"
#include "qvTime/CServerTime.h"

namespace script::test {

// Keeps every answer record it hears.
class RecordKeeper : public qvEngine::IFeedbackObserver {
public:
    void Update(FeedbackParam* param) override { got.emplace_back(param); }
    std::vector<qvEngine::RefPtr<FeedbackParam>> got;
};

// The script notices as they arrive: texts and day values copied during the call.
class NoticeKeeper : public qvEngine::MsgObserver {
public:
    struct SNotice {
        uintptr_t SubCode;
        intptr_t Number;  // lParam of the sub-codes that carry a number
        std::string Text;
        qvEngine::SPTraderDayValue Day;
    };
    NoticeKeeper() { qvEngine::MessageMgr::Instance()->Reg(this, MSG_SCRIPT_NOTICE); }
    ~NoticeKeeper() override { qvEngine::MessageMgr::Instance()->UnReg(this); }
    int OnMessage(unsigned, uintptr_t wParam, intptr_t lParam) override {
        SNotice notice{wParam, lParam, {}, {}};
        if (wParam == SCRIPT_TEXT || wParam == SCRIPT_TIMED_TEXT ||
            wParam == SCRIPT_BACKTEST_TEXT) {
            notice.Text = reinterpret_cast<const char*>(lParam);
            notice.Number = 0;
        } else if (wParam == SCRIPT_DAY_VALUE) {
            notice.Day = *reinterpret_cast<const qvEngine::SPTraderDayValue*>(lParam);
            notice.Number = 0;
        }
        got.push_back(notice);
        return 1;
    }
    std::vector<SNotice> got;
};

class ScriptFixture : public ::testing::Test {
protected:
    // 2024-06-03 12:00:00 UTC; its UTC+8 day starts at 2024-06-02 16:00:00 UTC.
    static constexpr unsigned kServerTime = 1717416000;
    static constexpr unsigned kDayStart = 1717344000;

    void SetUp() override {
        manager_ = std::make_unique<hostLib::CommandMgr>(&clock_);
        core_ = std::make_unique<qvCore>();
        time_ = new CServerTime([] { return uint64_t{5000}; });
        time_->SetServerTime(kServerTime);
        misc_ = new ClientMiscImpl;
        node_ = new ScriptImpl;
        core_->AddNode(NODE_TIME, time_);
        core_->AddNode(NODE_CLIENT_MISC, misc_);
        core_->AddNode(NODE_SCRIPT, node_);
        core_->InitNodes();
    }
    void TearDown() override {
        core_->ReleaseNodes();
        for (qvNode* node : {static_cast<qvNode*>(node_), static_cast<qvNode*>(misc_),
                             static_cast<qvNode*>(time_)}) {
            core_->RemoveNode(node);
            delete node;
        }
        manager_.reset();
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
    // Hands a payload (UTF-8 JSON text) to the trade link's entry point.
    static void Deliver(const std::string& text) {
        const std::string wire = hostLib::test::Wire(text);
        hostLib::CommandMgr::ProcessCmdFeedBack(QVBuffer{wire.data(), int(wire.size())});
    }
    // Answers a request with R.
    static void Answer(const Json::Value& request, const std::string& r) {
        Deliver("[" + qvEngine::JsonText::Write(request[0]) + "," +
                qvEngine::JsonText::Write(request[1]) + "," + r + "]");
    }
    // A push of code 10002 carrying the notice, then the loop's posted messages.
    static void Push(const std::string& notice, int code = 10002) {
        Deliver("[" + std::to_string(code) + "," + notice + "]");
        qvEngine::MessageMgr::Instance()->Loop().RunReady();
    }

    hostLib::test::FakeClock clock_;
    hostLib::test::FakeLinks links_;  // header [42, 7, "sk"]
    std::unique_ptr<hostLib::CommandMgr> manager_;
    std::unique_ptr<qvCore> core_;
    CServerTime* time_ = nullptr;
    ClientMiscImpl* misc_ = nullptr;
    ScriptImpl* node_ = nullptr;
};

}  // namespace script::test
