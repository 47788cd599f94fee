// The market node's server commands for the log-in and the reference data.
//
// Each is a hostLib command: the node creates it, attaches its observer, pushes it to the command
// manager, builds the request and sends it. Requests are [code, identifier, header, {}] unless said
// otherwise; the answer handler reads the answer (answers/ReferenceAnswers.h), hands a result
// record to the observers of the matching kind and returns 2 (done).
#pragma once

#include <string>

#include "commands/LinkUserCmd.h"
#include "hostLib/Command.h"

namespace market {

// 5014 on the market-authentication link. Its answer replaces the network node's market and
// market-download server lists and reaches the IFeedbackObserver observers as a FeedbackParam
// {5014, error, text}; any status but success is a refusal.
class CMarketAuthenCmd : public hostLib::ICommand {
public:
    static constexpr unsigned kMsgType = 105;
    CMarketAuthenCmd();
    ~CMarketAuthenCmd() override;
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override;
    void GetCmdPath(unsigned& msgType, unsigned& link) override;
    // No answer (time-out, or the link closed): a refusal saying why.
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

private:
    void Report(int error, const std::string& text);
};

// Instrument lists: 1005 (all instruments, over the authentication link, whose user it is from
// construction) and the subscribed instruments (over the market link, whose user it is from
// sending; its request carries no code). Each leaves its link's users as soon as it was not sent,
// was answered or ended unanswered. A successful answer replaces the node's map; a failed one
// leaves it whole. IBasicFeedbackObserver observers hear SBasicFeedback {1005 or 500, 0 or 1,
// reason}; a subscribed-instrument query that could not be sent tells them so at once.
class CInstrumentListCmd : public CLinkUserCmd {
public:
    static constexpr unsigned kMsgType = 103;
    CInstrumentListCmd();
    ~CInstrumentListCmd() override;
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override;
    void GetCmdPath(unsigned& msgType, unsigned& link) override;
};

class CInstrumentSubedListCmd : public CLinkUserCmd {
public:
    static constexpr unsigned kMsgType = 511;
    CInstrumentSubedListCmd();
    ~CInstrumentSubedListCmd() override;
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override;
    void GetCmdPath(unsigned& msgType, unsigned& link) override;
    ECMDRetCode SendOut() override;
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

private:
    // Tells the observers {500, 1, reason} and logs it.
    void Fail(const std::string& reason);
};

// 1010 over the authentication link: the market servers. Success refills the network node's
// market list; IBasicFeedbackObserver observers hear SBasicFeedback {1010, 0 or 1, reason}.
class CQryMarketNodeCmd : public CLinkUserCmd {
public:
    CQryMarketNodeCmd();
    ~CQryMarketNodeCmd() override;
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override;
    void GetCmdPath(unsigned& msgType, unsigned& link) override;
};

// A reference query on hostLib's own route: 7008, 7033, 7311 or 7032. IFeedbackObserver observers
// hear the code's result record (MarketResults.h), error 1 and the reason on failure.
class CReferenceCmd : public hostLib::ICommand {
public:
    explicit CReferenceCmd(int code);
    ~CReferenceCmd() override;
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override;

    int Code() const { return code_; }

private:
    int code_;
};

// The push processor of server notices (10002); only the trading-day change 7036 is handled, as a
// TradeDateParam to the IFeedbackObserver observers.
class CNotifyCmd : public hostLib::ICommand {
public:
    CNotifyCmd();
    ~CNotifyCmd() override;
    int ProcessFeedback(Json::Value& push) override;
    void BuildRequest() override;
    std::string GetDescription() override;
};

}  // namespace market
