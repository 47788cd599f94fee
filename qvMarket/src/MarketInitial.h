// The market log-in: the market authentication (5014) and, once it passes, the grouped reference
// queries. Made by the node's first LoginMarketServer and kept until the node dies; each log-in
// replaces the observers it holds (weakly).
//
// The group's loading notices reach the loading observer through this object: a step that failed
// (the subscribed-instrument list, or a reference query answered with an error or not at all) is
// told as a text of its own, and the final "加载完成" is then held back, so that a log-in never
// completes on data it did not get.
#pragma once

#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/RefObj.h"

class qvNetwork;

namespace market {

class MarketInitial : public qvEngine::RefObj,
                      public qvEngine::IFeedbackObserver,
                      public qvEngine::IBasicFeedbackObserver,
                      public qvEngine::ILoadingObserver {
public:
    MarketInitial();
    // Closes the market-authentication link.
    ~MarketInitial() override;

    // Remembers the loading observer and the node's own observer (the reference answers' handler).
    void SetObservers(qvEngine::IObserver* loading, qvEngine::IFeedbackObserver* node);
    // Sends the market authentication to host:port: 2 when the link does not connect, else the
    // sending result.
    int Start(qvNetwork* network, const std::string& host, int port);

    // The 5014 answer, and the failures of the reference queries; other codes are ignored.
    void Update(FeedbackParam* param) override;
    // The group's loading notices, passed on; the final one only when no step failed.
    void Update(qvEngine::SLoadingInfo& info) override;
    // The subscribed-instrument query of the log-in: a failure reaches the loading observer as a
    // text of its own, since the grouped queries only report their progress.
    void Update(qvEngine::SBasicFeedback& feedback) override;

    qvEngine::IObserver* LoadingObserver() const;

private:
    void LoadReferenceData();
    void TellLoading(const std::string& text);
    void StepFailed(const std::string& text);

    qvEngine::RefPtr<qvEngine::RefBridge> loading_;
    qvEngine::RefPtr<qvEngine::RefBridge> node_;
    bool step_failed_ = false;  // of the reference loading under way
};

// The loading notice of a reference query that failed during the market log-in.
inline constexpr const char kReferenceLoadFailed[] = "行情数据加载失败:";

}  // namespace market
