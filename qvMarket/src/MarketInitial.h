// The market log-in: the market authentication (5014) and, once it passes, the grouped reference
// queries. Made by the node's first LoginMarketServer and kept until the node dies; each log-in
// replaces the observers it holds (weakly).
#pragma once

#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/RefObj.h"

class qvNetwork;

namespace market {

class MarketInitial : public qvEngine::RefObj,
                      public qvEngine::IFeedbackObserver,
                      public qvEngine::IBasicFeedbackObserver {
public:
    MarketInitial();
    // Closes the market-authentication link.
    ~MarketInitial() override;

    // Remembers the loading observer and the node's own observer (the reference answers' handler).
    void SetObservers(qvEngine::IObserver* loading, qvEngine::IFeedbackObserver* node);
    // Sends the market authentication to host:port: 2 when the link does not connect, else the
    // sending result.
    int Start(qvNetwork* network, const std::string& host, int port);

    // The 5014 answer; other codes are ignored.
    void Update(FeedbackParam* param) override;
    // The subscribed-instrument query of the log-in: a failure reaches the loading observer as a
    // text of its own, since the grouped queries only report their progress.
    void Update(qvEngine::SBasicFeedback& feedback) override;

    qvEngine::IObserver* LoadingObserver() const;

private:
    void LoadReferenceData();
    void TellLoading(const std::string& text);

    qvEngine::RefPtr<qvEngine::RefBridge> loading_;
    qvEngine::RefPtr<qvEngine::RefBridge> node_;
};

}  // namespace market
