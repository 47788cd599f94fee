// The commands on strategies themselves: create (4002), modify (4003), delete (4004), the user
// query (4001) and the special query (4014).
//
//   4001  [uid]                      -> [[sid, descriptor, rules], ...]   the user's whole list
//   4002  [descriptor, rules]        -> new strategy id
//   4003  [sid, descriptor, rules]   -> anything
//   4004  [sid]                      -> anything
//   4014  [uid]                      -> [sid, descriptor, rules]          one strategy
//
// A command run by a batch also writes the reason of a refusal into the batch's record, under the
// account (the strategy id for deletes).
#pragma once

#include "StrategyCommand.h"
#include "qvEngine/RefObj.h"
#include "qvStrategy/StrategyInfo.h"
#include "qvStrategy/StrategyResults.h"

namespace strategy {

class CCreateStrategyCmd : public CStrategyCommand {
public:
    // info: the strategy, held as it is (its Param is shared with the caller); uid: the account
    // it is created for; batch: the batch's record, or null.
    CCreateStrategyCmd(qvEngine::SStrategyInfo* info, int uid, qvEngine::NewStrategyParam* batch);
    int Uid() const { return uid_; }

protected:
    bool Body(Json::Value& body) override;
    int OnAnswer(bool passed, const Json::Value& data) override;

private:
    qvEngine::RefPtr<qvEngine::SStrategyInfo> info_;
    const int uid_;
    qvEngine::RefPtr<qvEngine::NewStrategyParam> batch_;
};

class CUpdateStrategyCmd : public CStrategyCommand {
public:
    explicit CUpdateStrategyCmd(const qvEngine::SStrategyInfo& info);

protected:
    bool Body(Json::Value& body) override;
    int OnAnswer(bool passed, const Json::Value& data) override;

private:
    qvEngine::RefPtr<qvEngine::SStrategyInfo> info_;
};

class CDelStrategyCmd : public CStrategyCommand {
public:
    CDelStrategyCmd(int sid, qvEngine::DelStrategyParam* batch);
    int Sid() const { return sid_; }

protected:
    bool Body(Json::Value& body) override;
    int OnAnswer(bool passed, const Json::Value& data) override;

private:
    const int sid_;
    qvEngine::RefPtr<qvEngine::DelStrategyParam> batch_;
};

class CQryUsrStrategyCmd : public CStrategyCommand {
public:
    CQryUsrStrategyCmd(int uid, qvEngine::QryStrategyParam* batch);
    int Uid() const { return uid_; }

protected:
    bool Body(Json::Value& body) override;
    int OnAnswer(bool passed, const Json::Value& data) override;

private:
    const int uid_;
    qvEngine::RefPtr<qvEngine::QryStrategyParam> batch_;
};

class CQrySpcStrategyCmd : public CStrategyCommand {
public:
    explicit CQrySpcStrategyCmd(int uid);

protected:
    bool Body(Json::Value& body) override;
    int OnAnswer(bool passed, const Json::Value& data) override;

private:
    const int uid_;
};

// Clears the delete mark of a cached strategy (a delete that failed or got no answer).
void ClearDeleting(int sid);

// A strategy of the special query's answer item [sid, descriptor, rules]: family 1 is read by its
// keyword, as in the user query; family 2 by the single-position reader when the descriptor's
// "sid" has one item, else by the stop-loss reader; any other family by no reader.
void ReadSpecialStrategy(const Json::Value& item, qvEngine::SStrategyInfo& info);

}  // namespace strategy
