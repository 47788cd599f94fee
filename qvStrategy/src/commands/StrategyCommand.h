// The base of the strategy node's server commands, all on the trade link.
//
//   request  [code, GUID, header, body]
//   answer   [code, GUID, [status, data]]    10000 passed; any other status failed, data the reason
//
// A command whose answer never comes (time-out, closed link) tells its feedback observers a plain
// FeedbackParam {code, 1, text} (the command layer's default).
#pragma once

#include <json/value.h>

#include <string>

#include "hostLib/Command.h"
#include "qvEngine/session/FeedbackParam.h"

class StrategyImpl;

namespace strategy {

inline constexpr int STATUS_SUCCESS = 10000;

enum ECommandCode : int {
    CMD_QRY_USR_STRATEGY = 4001,
    CMD_CREATE_STRATEGY = 4002,
    CMD_UPDATE_STRATEGY = 4003,
    CMD_DEL_STRATEGY = 4004,
    CMD_QRY_TRACE_MARKET = 4007,
    CMD_SET_STRATEGY_ALERT = 4010,
    CMD_DEL_STRATEGY_ALERT = 4011,
    CMD_QRY_STRATEGY_ALERT = 4013,
    CMD_QRY_SPC_STRATEGY = 4014,
};

class CStrategyCommand : public hostLib::ICommand {
public:
    CStrategyCommand(int code, const char* description);
    ~CStrategyCommand() override;

    // Reads [status, data] of the answer and hands them to OnAnswer.
    int ProcessFeedback(Json::Value& answer) final;
    void BuildRequest() override;
    std::string GetDescription() override;

    int Code() const { return code_; }
    // True when BuildRequest wrote nothing to send (the rule codec refused the strategy); Why()
    // says why.
    bool Refused() const { return refused_; }
    const std::string& Why() const { return why_; }

    // The registered strategy node, or null (the module is being unloaded).
    static StrategyImpl* Node();

protected:
    // The request body; false to send nothing (sets the refusal text with Refuse).
    virtual bool Body(Json::Value& body) = 0;
    // One answer: 1 while the command expects more answers, 2 when it is finished.
    virtual int OnAnswer(bool passed, const Json::Value& data) = 0;

    void Refuse(const std::string& why);
    void Tell(FeedbackParam* record);
    // "[" + the request id + "]".
    std::string IdTag() const;

private:
    const int code_;
    const char* const description_;
    bool refused_ = false;
    std::string why_;
};

// The reason text of a failed answer's data (a text, or the JSON of anything else).
std::string ReasonText(const Json::Value& data);

}  // namespace strategy
