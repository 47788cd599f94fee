// The last ticks of one or more instruments from the market server, one code per request.
// Accepted ticks go to the node's pending ticks, followed by the quotes-stored message 1347.
// It is a user of the market link while it waits; a closed link ends it through the command
// manager (its ticks so far are kept).
#pragma once

#include <deque>
#include <string>

#include "hostLib/Command.h"
#include "links/LinkUse.h"
#include "qvEngine/PnPNetUser.h"

namespace market {

class CRecentMarketCmd : public hostLib::ICommand, public IPnPNetUser {
public:
    static constexpr unsigned kQuotesStored = 1347;

    CRecentMarketCmd(std::deque<std::string> codes, int count);
    ~CRecentMarketCmd() override;

    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override { return {}; }
    void GetCmdPath(unsigned& msgType, unsigned& link) override;
    ECMDRetCode SendOut() override;
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

    size_t Remaining() const { return codes_.size(); }

private:
    std::deque<std::string> codes_;
    int count_;
    CLinkUse link_;
};

}  // namespace market
