// The peak query of trailing take-profit legs (4007): one request per key, one after the other,
// each answer writing the peak (or the failure) into the matching trailing legs the trader node
// keeps. It tells no observer. A key that cannot be asked (an order id that is no 64-bit integer)
// and every key left when the command ends without its answer, or when the next request is not
// sent, mark their legs failed, so that they are asked again later.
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
    // WinlossStrategy::PeakState values this command writes.
    static constexpr int kPeakKnown = 2;
    static constexpr int kPeakFailed = 3;

    explicit CQryStrategyPeakCmd(const std::list<SStrategyPeakKey>& keys);
    ~CQryStrategyPeakCmd() override;

    int ProcessFeedback(Json::Value& answer) override;
    // The request of the first key that can be asked; none when no key is left.
    void BuildRequest() override;
    std::string GetDescription() override { return "获取动态止盈策略峰值信息..."; }
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

    // Marks the legs of every key left as failed and forgets the keys.
    void FailLeft();
    size_t Pending() const { return keys_.size(); }

private:
    std::deque<SStrategyPeakKey> keys_;
};

}  // namespace qvtrader
