// The trader node with the trading instruments, fed order and trade returns through the command
// manager as the gateway pushes them.
#pragma once

#include <string>
#include <vector>

#include "QueryFixture.h"
#include "qvEngine/trade/OrderRecords.h"

namespace qvtrader::test {

class RtnRecorder : public qvEngine::ITradeRtnObserver {
public:
    void Update(unsigned long kinds, int user) override { syncs.emplace_back(kinds, user); }
    void Update(RtnSubmit* rtn) override { returns.emplace_back(rtn); }
    using qvEngine::ITradeSyncObserver::Update;
    std::vector<std::pair<unsigned long, int>> syncs;
    std::vector<qvEngine::RefPtr<RtnSubmit>> returns;
};

class ReturnFixture : public QueryFixture {
protected:
    void SetUp() override {
        QueryFixture::SetUp();
        node_->AddTradeSyncObserver(&rtns_, TRADE_SYNC_RTN | TRADE_SYNC_SUBMIT);
    }
    void TearDown() override {
        node_->RemoveTradeSyncObserver(&rtns_, ~0u);
        QueryFixture::TearDown();
    }
    // Pushes [code, body] as the gateway does.
    void Push(int code, const std::string& body) {
        std::string text = "[" + std::to_string(code) + "," + body + "]";
        std::string wire;
        ASSERT_TRUE(hostLib::CCodingConv::FromUTF8(hostLib::WireEncoding(), text, wire));
        hostLib::CommandMgr::Instance()->Dispatch(hostLib::FEEDBACK_CMD, wire.data(),
                                                  static_cast<int>(wire.size()));
    }
    RtnRecorder rtns_;
};

}  // namespace qvtrader::test
