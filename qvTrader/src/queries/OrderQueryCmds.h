// The order queries (2013) and fill queries (2041) of one account over the query link: current
// orders (with their legs and the conditional orders waiting on the server), orders of past
// trading days, current fills, fills of past trading days. Pages (10003) add to one result; the
// observers hear it once, when the query is finished.
//
// Only the current-fill query writes a store: once it has finished successfully, the investor
// client's fills of the user become its fills. A refused, failed or unfinished query leaves them.
#pragma once

#include <json/value.h>

#include <string>

#include "hostLib/Command.h"
#include "queries/QueryAnswer.h"
#include "qvEngine/trade/FillAndMovementResults.h"
#include "qvEngine/trade/QueryResults.h"

namespace qvtrader {

// Adds the orders of one page of current orders (with legs and conditional orders) to result.
void ReadCurrentOrders(const Json::Value& records, SubmitParam& result);
// Appends the orders of one page of past orders to result, each with its display texts.
void ReadPastOrders(const Json::Value& records, SubmitParam& result);
// One fill of an answer; `past` reads "pos_type" as the fills of days do (1 yesterday).
qvEngine::RefPtr<qvEngine::STradedInfo> ReadFill(const Json::Value& object, bool past);

// The state and answer handling the four commands share.
template <typename Result>
class CQueryLinkCmd : public hostLib::ICommand, public QueryLinkUser {
public:
    void GetCmdPath(unsigned& msgType, unsigned& link) override;
    int UserId() const { return user_; }
    Result& Outcome() { return *result_; }

protected:
    CQueryLinkCmd(int code, int user, Result* summary);
    // The request body [{"uid": user[, "trading_day": [from, to]]}, {}].
    void BuildBody(bool days, unsigned from, unsigned to);
    // Reads a page into the result (status 10000 or 10003).
    virtual void ReadPage(const Json::Value& records) = 0;
    // Called once the query has finished, before the observers hear of it.
    virtual void Finished() {}
    int Handle(Json::Value& answer, const char* failureLog);

    int code_;
    int user_;
    qvEngine::RefPtr<Result> result_;
    qvEngine::RefPtr<Result> summary_;
};

class CQrySubmitCmd : public CQueryLinkCmd<SubmitParam> {
public:
    explicit CQrySubmitCmd(int user);
    ~CQrySubmitCmd() override;
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override { return description_; }

private:
    void ReadPage(const Json::Value& records) override;
    std::string description_;
};

class CQryHistroySubmitCmd : public CQueryLinkCmd<SubmitParam> {
public:
    CQryHistroySubmitCmd(int user,
                         unsigned fromDay,
                         unsigned toDay,
                         SubmitParam* summary = nullptr);
    ~CQryHistroySubmitCmd() override;
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override { return "委托查询"; }

private:
    void ReadPage(const Json::Value& records) override;
    unsigned from_;
    unsigned to_;
};

class CQryTradedCmd : public CQueryLinkCmd<TradedParam> {
public:
    explicit CQryTradedCmd(int user);
    ~CQryTradedCmd() override;
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override { return "查询成交记录信息..."; }

private:
    void ReadPage(const Json::Value& records) override;
    void Finished() override;
};

class CQryHistroyTradedCmd : public CQueryLinkCmd<TradedParam> {
public:
    CQryHistroyTradedCmd(int user,
                         unsigned fromDay,
                         unsigned toDay,
                         TradedParam* summary = nullptr);
    ~CQryHistroyTradedCmd() override;
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override { return "查询历史成交信息..."; }

private:
    void ReadPage(const Json::Value& records) override;
    unsigned from_;
    unsigned to_;
};

}  // namespace qvtrader
