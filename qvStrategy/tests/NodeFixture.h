// The strategy node in a registry of its own, with a market node that knows rb2410, a server clock
// standing still and a command manager on a hand-driven clock. The trade link's requests are
// recorded; the test answers them and pushes notices through the link's entry point. Feedback
// records, trade-sync notices and posted linked-strategy messages are kept.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeMarketNode.h"
#include "StrategyImpl.h"
#include "TestSupport.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/ParallelCommunicate.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/trade/TraderTypes.h"
#include "qvStrategy/StrategyResults.h"
#include "qvTime/CServerTime.h"

namespace strategy::test {

using qvEngine::RefPtr;
using qvEngine::SStrategyInfo;

// Keeps every feedback record and every trade-sync notice it hears.
class Listener : public qvEngine::IFeedbackObserver, public qvEngine::ITradeSyncObserver {
public:
    void Update(FeedbackParam* param) override { got.emplace_back(param); }
    void Update(unsigned long kinds, int account) override { syncs.emplace_back(kinds, account); }
    using qvEngine::IFeedbackObserver::Update;

    std::vector<RefPtr<FeedbackParam>> got;
    std::vector<std::pair<unsigned long, int>> syncs;
};

// The linked-strategy messages posted.
class LinkedKeeper : public qvEngine::MsgObserver {
public:
    LinkedKeeper() { qvEngine::MessageMgr::Instance()->Reg(this, MSG_STRATEGY_LINKED); }
    ~LinkedKeeper() override { qvEngine::MessageMgr::Instance()->UnReg(this); }
    int OnMessage(unsigned, uintptr_t wParam, intptr_t lParam) override {
        got.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
        return 1;
    }
    std::vector<std::pair<int, int>> got;
};

class NodeFixture : public ::testing::Test {
protected:
    static constexpr unsigned kServerTime = 1717416000;
    static constexpr unsigned kTimeoutMs = 1000;

    void SetUp() override {
        manager_ = std::make_unique<hostLib::CommandMgr>(&clock_);
        manager_->SetTimeout(kTimeoutMs);
        core_ = std::make_unique<qvCore>();
        market_.AddInstrument("rb2410", {.ExchangeId = "SHFE", .Currency = 0, .Decimals = 0});
        time_ = std::make_unique<CServerTime>([] { return uint64_t{5000}; });
        time_->SetServerTime(kServerTime);
        node_ = std::make_unique<StrategyImpl>();
        core_->AddNode(NODE_MARKET, &market_);
        core_->AddNode(NODE_TIME, time_.get());
        core_->AddNode(NODE_STRATEGY, node_.get());
        core_->InitNodes();
        node_->AddTradeSyncObserver(&listener_, TRADE_SYNC_STRATEGY | TRADE_SYNC_STRATEGY_ALERT);
    }
    void TearDown() override {
        hostLib::CParallelCommunicate::Release();
        core_->ReleaseNodes();
        UnloadNode();
        core_->RemoveNode(time_.get());
        core_->RemoveNode(&market_);
        manager_.reset();
        core_.reset();
    }
    void UnloadNode() {
        if (node_) {
            core_->RemoveNode(node_.get());
            node_.reset();
        }
    }

    // The requests sent so far, parsed.
    std::vector<Json::Value> Requests() const {
        std::vector<Json::Value> parsed;
        for (const hostLib::test::SentFrame& frame : links_.sent) {
            parsed.push_back(hostLib::test::Parsed(frame));
        }
        return parsed;
    }
    Json::Value Last() const { return Requests().back(); }
    static void Deliver(const std::string& text) {
        const std::string wire = hostLib::test::Wire(text);
        hostLib::CommandMgr::ProcessCmdFeedBack(QVBuffer{wire.data(), int(wire.size())});
    }
    // Answers a request with [status, data].
    static void Answer(const Json::Value& request, int status, const std::string& data) {
        Deliver("[" + qvEngine::JsonText::Write(request[0]) + "," +
                qvEngine::JsonText::Write(request[1]) + ",[" + std::to_string(status) + "," + data +
                "]]");
    }
    static void Pass(const Json::Value& request, const std::string& data = "0") {
        Answer(request, 10000, data);
    }
    static void Refuse(const Json::Value& request, const std::string& why) {
        Answer(request, 10001, "\"" + why + "\"");
    }
    static void Push(const std::string& notice) {
        Deliver("[10002," + notice + "]");
        qvEngine::MessageMgr::Instance()->Loop().RunReady();
    }
    void TimeOut() { clock_.Advance(kTimeoutMs * 2); }

    // A strategy of the account without an id.
    static RefPtr<SStrategyInfo> Made(int uid, int type, qvEngine::StrategyParam* param) {
        RefPtr<SStrategyInfo> info = new SStrategyInfo;
        info->Uid = uid;
        info->Type = type;
        info->Param = param;
        return info;
    }
    // A cached strategy of the account.
    SStrategyInfo* Cache(int sid, int uid, int type, qvEngine::StrategyParam* param = nullptr) {
        RefPtr<SStrategyInfo> info = Made(uid, type, param);
        info->Sid = sid;
        node_->SetStrategy(info.get());
        return info.get();
    }
    template <class T>
    std::vector<T*> Records() const {
        std::vector<T*> found;
        for (const auto& record : listener_.got) {
            if (T* t = record->As<T>()) {
                found.push_back(t);
            }
        }
        return found;
    }

    hostLib::test::FakeClock clock_;
    hostLib::test::FakeLinks links_;
    std::unique_ptr<hostLib::CommandMgr> manager_;
    std::unique_ptr<qvCore> core_;
    FakeMarketNode market_;
    std::unique_ptr<CServerTime> time_;
    std::unique_ptr<StrategyImpl> node_;
    Listener listener_;
};

// A trailing record of rb2410, long.
inline qvEngine::TraceParam* TraceOn(const char* localId = "") {
    auto* p = new qvEngine::TraceParam;
    p->Pos = qvEngine::SPos("rb2410", qvEngine::TD_BUY, 0, qvEngine::AIM_SPECULATION);
    p->StartPoint = -30;
    p->PullbackPoint = 10;
    p->LocalId = localId;
    return p;
}

inline qvEngine::WinLoseParam* StopOn() {
    auto* p = new qvEngine::WinLoseParam;
    p->Pos = qvEngine::SPos("rb2410", qvEngine::TD_BUY, 0, qvEngine::AIM_SPECULATION);
    p->Mode = 0;
    p->Value = 3500;
    return p;
}

inline qvEngine::PrefillParam* OrderAt(int secondsOfDay) {
    auto* p = new qvEngine::PrefillParam;
    p->TriggerArg = secondsOfDay;
    p->InstrumentId = "rb2410";
    p->OffsetFlag = 1;
    p->HedgeFlag = 1;
    p->PosType = 2;
    p->Volume = 3;
    p->Price = qvEngine::SExePrice(qvEngine::PK_LIMIT, 3500);
    return p;
}

}  // namespace strategy::test
