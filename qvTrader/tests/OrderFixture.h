// The trader node with the trading instruments on a fake market node, for the order-entry tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TraderFixture.h"
#include "TradingMarket.h"
#include "qvEngine/records/SSubmitInfo.h"

namespace qvtrader::test {

class TextRecorder : public qvEngine::IBasicStrObserver {
public:
    void Update(const std::string& text) override { got.push_back(text); }
    std::vector<std::string> got;
};

class OrderFixture : public TraderFixture {
protected:
    void SetUp() override {
        TraderFixture::SetUp();
        market_ = std::make_unique<ScopedFakeMarket>();
        AddTradingInstruments(market_->node());
        node_->AddTradeSyncObserver(&sync_, TRADE_SYNC_SUBMIT);
    }
    void TearDown() override {
        node_->RemoveTradeSyncObserver(&sync_, ~0u);
        market_.reset();
        TraderFixture::TearDown();
    }

    // A limit order of user 7: 3 lots of instrument at 3500, speculation, today.
    static qvEngine::RefPtr<qvEngine::SSubmitInfo> Order(int offsetFlag,
                                                         const std::string& instrument = "rb2410",
                                                         int direction = qvEngine::TD_BUY) {
        qvEngine::RefPtr<qvEngine::SSubmitInfo> info = new qvEngine::SSubmitInfo;
        info->Initiator = 7;
        info->Pos = qvEngine::SPos(instrument, direction);
        info->OffsetFlag = offsetFlag;
        info->VolTotalOriginal = 3;
        info->Price = 3500;
        return info;
    }

    std::unique_ptr<ScopedFakeMarket> market_;
    SyncRecorder sync_;
};

}  // namespace qvtrader::test
