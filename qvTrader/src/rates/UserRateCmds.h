// The per-user fee commands: template assignment (2171 commission, 2167 margin), the user's
// templates (2016, 2027 with the body [user]), the user's effective rates (2020 commission, 2029
// margin) and the user's currency rates (2201). Each sends [code, identifier, header, [user id]],
// writes what its answer carries into the trader node's stores and tells its observers: the rate
// and template commands an IBasicFeedbackObserver {code, result, text, value = user id}, the
// currency command an IFeedbackObserver the UsrExRateParam. The three rate commands write one line
// per answer to the query log.
#pragma once

#include <string>

#include "commands/AnswerStatus.h"
#include "hostLib/Command.h"
#include "qvEngine/ObserverArgs.h"

namespace qvtrader {

// Codes of the commands.
enum EUserRateCmd : int {
    CMD_USER_COMMISSION_TMPL = 2016,
    CMD_USER_COMMISSION = 2020,
    CMD_USER_MARGIN_TMPL = 2027,
    CMD_USER_MARGIN = 2029,
    CMD_USER_MARGIN_ABSTRACT = 2167,
    CMD_USER_COMMISSION_ABSTRACT = 2171,
    CMD_USER_CURRENCY_RATE = 2201,
};

class CUserRateCmd : public hostLib::ICommand {
public:
    void BuildRequest() override;
    std::string GetDescription() override;
    int ProcessFeedback(Json::Value& answer) override;

    int UserId() const { return user_; }
    int Code() const { return code_; }

    // The status of an answer ([2][0]), 0 when it is not an integer.
    static int StatusOf(const Json::Value& answer);
    // The failure text of an answer ([2][1]).
    static std::string FailureTextOf(const Json::Value& answer);

protected:
    CUserRateCmd(int code, int user) : code_(code), user_(user) {}
    // Applies a successful answer's data ([2][1]) and fills the result and value of feedback.
    virtual void OnSuccess(const Json::Value& data, qvEngine::SBasicFeedback& feedback) = 0;
    // Query-log line of an answer (the rate commands); nothing by default.
    virtual void LogAnswer(const qvEngine::SBasicFeedback&) {}
    // The description once the request is built (built) or before; empty by default.
    virtual std::string Describe(bool /*built*/) const { return std::string(); }

private:
    int code_;
    int user_;
    bool built_ = false;
};

// Which templates are assigned to the user (2171 / 2167).
class CQryUsrCommissionAbstractCmd : public CUserRateCmd {
public:
    explicit CQryUsrCommissionAbstractCmd(int user)
        : CUserRateCmd(CMD_USER_COMMISSION_ABSTRACT, user) {}

protected:
    void OnSuccess(const Json::Value& data, qvEngine::SBasicFeedback& feedback) override;
};

class CQryUsrMarginAbstractCmd : public CUserRateCmd {
public:
    explicit CQryUsrMarginAbstractCmd(int user) : CUserRateCmd(CMD_USER_MARGIN_ABSTRACT, user) {}

protected:
    void OnSuccess(const Json::Value& data, qvEngine::SBasicFeedback& feedback) override;
};

// The user's templates (2016 / 2027 with a user): they replace the template and pending stores.
class CQryUsrCommissionTmplCmd : public CUserRateCmd {
public:
    explicit CQryUsrCommissionTmplCmd(int user) : CUserRateCmd(CMD_USER_COMMISSION_TMPL, user) {}

protected:
    void OnSuccess(const Json::Value& data, qvEngine::SBasicFeedback& feedback) override;
};

class CQryUsrMarginTmplCmd : public CUserRateCmd {
public:
    explicit CQryUsrMarginTmplCmd(int user) : CUserRateCmd(CMD_USER_MARGIN_TMPL, user) {}

protected:
    void OnSuccess(const Json::Value& data, qvEngine::SBasicFeedback& feedback) override;
};

// A command of the user's effective rates: each answer writes one query-log line under logTag,
// with the rows as OnSuccess kept them in logged_data_, or the failure.
class CUserRatesCmd : public CUserRateCmd {
protected:
    CUserRatesCmd(int code, int user, const char* logTag)
        : CUserRateCmd(code, user), log_tag_(logTag) {}
    void LogAnswer(const qvEngine::SBasicFeedback& feedback) override;

    std::string logged_data_;  // the rows as read, for the query log

private:
    const char* log_tag_;
};

// The user's effective commission rates (2020); result 2 when the server has none.
class CQryUsrCommissionCmd : public CUserRatesCmd {
public:
    explicit CQryUsrCommissionCmd(int user)
        : CUserRatesCmd(CMD_USER_COMMISSION, user, "手续费率") {}

protected:
    void OnSuccess(const Json::Value& data, qvEngine::SBasicFeedback& feedback) override;
    std::string Describe(bool built) const override;
};

// The user's effective margin rates (2029).
class CQryUsrMarginCmd : public CUserRatesCmd {
public:
    explicit CQryUsrMarginCmd(int user) : CUserRatesCmd(CMD_USER_MARGIN, user, "保证金率") {}

protected:
    void OnSuccess(const Json::Value& data, qvEngine::SBasicFeedback& feedback) override;
    std::string Describe(bool built) const override;
};

// The user's currency exchange rates (2201), told as a UsrExRateParam.
class CQryUsrCurrencyRateCmd : public CUserRateCmd {
public:
    explicit CQryUsrCurrencyRateCmd(int user) : CUserRateCmd(CMD_USER_CURRENCY_RATE, user) {}
    int ProcessFeedback(Json::Value& answer) override;

protected:
    void OnSuccess(const Json::Value&, qvEngine::SBasicFeedback&) override {}
    std::string Describe(bool) const override { return "查询用户汇率表..."; }
};

}  // namespace qvtrader
