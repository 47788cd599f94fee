// The alert commands and the peak query of trailing strategies.
//
//   4010  [{"strategy_id", "uid", "delta", "bubble_text", "sound_file"}]  -> anything
//   4011  [strategy id]            -> the deleted alert's strategy id       one request per id
//   4013  [strategy id]            -> {"strategy_id", "uid", "delta", ...}  one request per id
//   4007  [uid, instrument, direction, aim, position type(, local id)]  -> [peak price, info]
//
// The list commands send their next request once the previous answer is handled and end after
// the last one.
#pragma once

#include <deque>
#include <list>
#include <set>

#include "StrategyCommand.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/nodes/qvStrategy.h"
#include "qvStrategy/StrategyResults.h"

namespace strategy {

class CSetStrategyAlertCmd : public CStrategyCommand {
public:
    explicit CSetStrategyAlertCmd(const qvEngine::SStrategyAlert& alert);

protected:
    bool Body(Json::Value& body) override;
    int OnAnswer(bool passed, const Json::Value& data) override;

private:
    const qvEngine::SStrategyAlert alert_;
};

// The alert delete (4011) and the alert query (4013): one request per strategy id, ascending; the
// end tells the observers a StrategyAlertParam with the refused ids.
class CAlertListCmd : public CStrategyCommand {
public:
    CAlertListCmd(int code, const char* description, const std::set<int>& sids);

protected:
    bool Body(Json::Value& body) final;
    int OnAnswer(bool passed, const Json::Value& data) final;
    // A passed answer for the front id.
    virtual void Apply(int sid, const Json::Value& data) = 0;

private:
    std::deque<int> sids_;
    qvEngine::RefPtr<qvEngine::StrategyAlertParam> record_;
};

class CDelStrategyAllertCmd : public CAlertListCmd {
public:
    explicit CDelStrategyAllertCmd(const std::set<int>& sids);

protected:
    void Apply(int sid, const Json::Value& data) override;
};

class CQryStrategyAlertCmd : public CAlertListCmd {
public:
    explicit CQryStrategyAlertCmd(const std::set<int>& sids);

protected:
    void Apply(int sid, const Json::Value& data) override;
};

class CQryTraceMarketCmd : public CStrategyCommand {
public:
    explicit CQryTraceMarketCmd(const std::list<qvEngine::STracePeakQuery>& items);

protected:
    bool Body(Json::Value& body) override;
    int OnAnswer(bool passed, const Json::Value& data) override;

private:
    std::deque<qvEngine::STracePeakQuery> items_;
};

}  // namespace strategy
