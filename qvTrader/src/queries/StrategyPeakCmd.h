// The peak query of trailing take-profit legs (4007): one request per key, one after the other,
// each answer writing the peak (or the failure) into the matching trailing legs the trader node
// keeps. It tells no observer.
#pragma once

#include <deque>
#include <list>
#include <string>

#include "hostLib/Command.h"
#include "qvEngine/trade/TraderTypes.h"

namespace qvtrader {

class CQryStrategyPeakCmd : public hostLib::ICommand {
public:
    static constexpr int kCode = 4007;

    explicit CQryStrategyPeakCmd(const std::list<SStrategyPeakKey>& keys);
    ~CQryStrategyPeakCmd() override;

    int ProcessFeedback(Json::Value& answer) override;
    // The request of the key at the head; none with an empty queue.
    void BuildRequest() override;
    std::string GetDescription() override { return "获取动态止盈策略峰值信息..."; }

    size_t Pending() const { return keys_.size(); }

private:
    std::deque<SStrategyPeakKey> keys_;
};

}  // namespace qvtrader
