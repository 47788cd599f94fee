// The queries of an instance's code, trades, report and log, and of the roll-over rules.
//
//   4511 instance code   body [instance id]                    data: the program text
//   4512 trades          body {"ptrader_instance_id": id}      data: [trade, ...] in pieces;
//                                                              10004: nothing to list (Error 2)
//   4513 report          body {"ptrader_instance_id": id}      data: the report object
//   4516 log             body [instance id, text]              data: a piece of the log text
//   4519 program rules   body [program id, value]              data: [rule, ...]
//   4520 instance rules  body [instance id, value]             data: [rule, ...]
//
// The trades and the log tell their observers once per piece.
#pragma once

#include <string>

#include "ScriptCommand.h"
#include "qvEngine/script/ProgramRecords.h"

namespace script {

// The code, with the banner line in place of the marker line.
class CQryPTraderInstanceCodeCmd : public COneAnswerCommand {
public:
    static constexpr int kCode = 4511;
    explicit CQryPTraderInstanceCodeCmd(const std::string& instanceId);

protected:
    Json::Value Body() override;
    qvEngine::RefPtr<FeedbackParam> NewRecord() override;
    void Fill(const Json::Value& data, FeedbackParam* record) override;

private:
    const std::string instance_id_;
};

class CQryPTraderInstanceTradesCmd : public CScriptCommand {
public:
    static constexpr int kCode = 4512;
    explicit CQryPTraderInstanceTradesCmd(const std::string& instanceId);

protected:
    Json::Value Body() override;
    qvEngine::RefPtr<FeedbackParam> NewRecord() override;
    int OnAnswer(int status, const Json::Value& data) override;

private:
    const std::string instance_id_;
};

class CQryPTraderInstanceReportCmd : public COneAnswerCommand {
public:
    static constexpr int kCode = 4513;
    explicit CQryPTraderInstanceReportCmd(const std::string& instanceId);

protected:
    Json::Value Body() override;
    qvEngine::RefPtr<FeedbackParam> NewRecord() override;
    void Fill(const Json::Value& data, FeedbackParam* record) override;

private:
    const std::string instance_id_;
};

// Every piece's text with each "\n" made "\r\n".
class CQryPTraderInstanceLogCmd : public CScriptCommand {
public:
    static constexpr int kCode = 4516;
    CQryPTraderInstanceLogCmd(const std::string& instanceId, const std::string& text);

protected:
    Json::Value Body() override;
    qvEngine::RefPtr<FeedbackParam> NewRecord() override;
    int OnAnswer(int status, const Json::Value& data) override;

private:
    const std::string instance_id_;
    const std::string text_;
};

// 4519 and 4520: the rules in the order received.
class CTimeSpanCmd : public COneAnswerCommand {
public:
    CTimeSpanCmd(int code, const char* description, const Json::Value& id, int value);

protected:
    Json::Value Body() override;
    qvEngine::RefPtr<FeedbackParam> NewRecord() override;
    void Fill(const Json::Value& data, FeedbackParam* record) override;

private:
    const Json::Value id_;
    const int value_;
};

class CTradeTimeSpanCmd : public CTimeSpanCmd {
public:
    static constexpr int kCode = 4519;
    CTradeTimeSpanCmd(int traderId, int value);
};

class CInstanceTradeTimeSpanCmd : public CTimeSpanCmd {
public:
    static constexpr int kCode = 4520;
    CInstanceTradeTimeSpanCmd(const std::string& instanceId, int value);
};

}  // namespace script
