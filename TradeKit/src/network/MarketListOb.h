// One request for the broker's list of real-time market servers (1010) on behalf of a listener,
// which holds the request through its IListener base: a listener destroyed first takes the request
// with it, so no answer reaches it. The request deletes itself once answered.
#pragma once

#include "qvEngine/ObserverArgs.h"
#include "qvEngine/ObserverInterfaces.h"

namespace tradeKit {

class IServerConnectTestListener;

inline constexpr char kMarketListFailedText[] = "请求行情服务器列表失败, 以下是详细信息:\n";

class MarketListOb : public qvEngine::IBasicFeedbackObserver {
public:
    // Sends the request; a request that could not be sent is dropped.
    static void Fetch(IServerConnectTestListener* listener);

    void Update(qvEngine::SBasicFeedback& feedback) override;
    using qvEngine::IObserver::Update;

private:
    explicit MarketListOb(IServerConnectTestListener* listener) : listener_(listener) {}
    ~MarketListOb() override = default;

    IServerConnectTestListener* listener_;
};

}  // namespace tradeKit
