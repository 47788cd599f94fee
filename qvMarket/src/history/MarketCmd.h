// The tick download of one instrument and one day (50001) on the market-download link.
//
// The server answers with progress parts [n, units] (n != 0) and ends with [0, ...]; the command
// then asks the node to store the code's deal buffer in the local store. IDownMarketObserver
// observers hear SBasicFeedback {percent, 1, date, 0, code} per part and {100, 0, date, 0, code}
// at the end; a download that ends without its last part (not sent, link closed, time-out) tells
// them {-1, 1, reason, 0, code} and stores nothing. A day whose deals the local store refused ends
// the same way (reason kDealStoreFailed): it is not marked stored and a later request fetches it.
// The command holds no link of its own: the download link must be open (held by a user) when it is
// sent. The request header carries the log-in password of the session facts; the request text is
// never logged.
#pragma once

#include <cstdint>
#include <string>

#include "hostLib/Command.h"

namespace market {

inline constexpr const char kDealStoreFailed[] = "历史行情保存失败";

class CMarketCmd : public hostLib::ICommand {
public:
    // Units of a complete day; the progress shows 95 until the last part arrives.
    static constexpr int64_t kDayUnits = 259200;

    CMarketCmd(std::string code, std::string date);
    ~CMarketCmd() override;

    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override { return "获取历史行情..."; }
    void GetCmdPath(unsigned& msgType, unsigned& link) override;
    ECMDRetCode SendOut() override;
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

    int64_t Received() const { return received_; }
    int Percent() const;
    const std::string& Code() const { return code_; }
    const std::string& Date() const { return date_; }

private:
    void Tell(int code, int result, const std::string& text);
    // The day is no longer being fetched; when complete, its deals are stored and the day marked.
    // False when the store refused them.
    bool Done(bool complete);

    std::string code_;
    std::string date_;
    int64_t request_number_ = 0;
    int64_t received_ = 0;  // units of the parts so far
    bool done_ = false;
};

}  // namespace market
