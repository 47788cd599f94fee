// The commands that make and steer program instances, and the instance list.
//
//   4504 live instance      body [program id, value]
//   4508 sandbox instance   body [program id, value, {"init_cash": cash}]
//   4518 backtest instance  body [program id, value, {"init_cash", "start_date", "end_date",
//                                 "init_instrument" (only when not empty)}]
//                           data of the three: the new instance's id
//   4505 halt, 4509 pause, 4510 resume   body [instance id]
//   4507 instance list      body [{"uid": user id}]    data: [instance, ...] in pieces
//
// Every status but 10000 fails these commands (the list: 10003 is a further piece).
#pragma once

#include <string>

#include "ScriptCommand.h"
#include "qvEngine/script/ProgramRecords.h"

namespace script {

// 4504, 4508, 4518: the record carries the program id and, once passed, the instance id.
class CNewInstanceCmd : public COneAnswerCommand {
public:
    CNewInstanceCmd(int code, const char* description, int traderId, int value);

protected:
    qvEngine::RefPtr<FeedbackParam> NewRecord() override;
    void Fill(const Json::Value& data, FeedbackParam* record) override;

    const int trader_id_;
    const int value_;
};

class CStagePTraderCmd : public CNewInstanceCmd {
public:
    static constexpr int kCode = 4504;
    CStagePTraderCmd(int traderId, int value);

protected:
    Json::Value Body() override;
};

class CSandboxPTraderCmd : public CNewInstanceCmd {
public:
    static constexpr int kCode = 4508;
    CSandboxPTraderCmd(int traderId, int value, const qvEngine::SPTraderTestInfo& info);

protected:
    Json::Value Body() override;

private:
    const qvEngine::SPTraderTestInfo info_;
};

class CBackTestPTraderCmd : public CNewInstanceCmd {
public:
    static constexpr int kCode = 4518;
    CBackTestPTraderCmd(int traderId, int value, const qvEngine::SPTraderTestInfo& info);

protected:
    Json::Value Body() override;

private:
    const qvEngine::SPTraderTestInfo info_;
};

// 4505, 4509, 4510: the record carries the instance id.
class CInstanceControlCmd : public COneAnswerCommand {
public:
    CInstanceControlCmd(int code, const char* description, const std::string& instanceId);

protected:
    Json::Value Body() override;
    qvEngine::RefPtr<FeedbackParam> NewRecord() override;
    void Fill(const Json::Value& data, FeedbackParam* record) override;

private:
    const std::string instance_id_;
};

class CHaltPTraderCmd : public CInstanceControlCmd {
public:
    static constexpr int kCode = 4505;
    explicit CHaltPTraderCmd(const std::string& instanceId);
};

class CPausePTraderCmd : public CInstanceControlCmd {
public:
    static constexpr int kCode = 4509;
    explicit CPausePTraderCmd(const std::string& instanceId);
};

class CResumePTraderCmd : public CInstanceControlCmd {
public:
    static constexpr int kCode = 4510;
    explicit CResumePTraderCmd(const std::string& instanceId);
};

// The instance list: the pieces fill one record by instance id, handed over when the list ends.
class CQryPTraderInstancesCmd : public CScriptCommand {
public:
    static constexpr int kCode = 4507;
    explicit CQryPTraderInstancesCmd(int userId);
    void BuildRequest() override;

protected:
    Json::Value Body() override;
    qvEngine::RefPtr<FeedbackParam> NewRecord() override;
    int OnAnswer(int status, const Json::Value& data) override;

private:
    const int user_id_;
    qvEngine::RefPtr<qvEngine::PTraderInstanceParam> list_;
};

}  // namespace script
