// The position queries of one account: 2005 gives one aggregated lot per holding, 2195 one lot per
// open contract (its lots' commission computed from the user's commission rates). Answers come in
// pages (10003) that add to one result; the observers are told once, when the query is finished.
// Neither command writes the trader node's stores.
#pragma once

#include <json/value.h>

#include <string>

#include "hostLib/Command.h"
#include "queries/QueryAnswer.h"
#include "qvEngine/trade/QueryResults.h"

namespace qvtrader {

// The position key of an answer object: "instrument_id", "direction" 1 buy, "type" 2 today,
// "vorh" 1 speculation.
qvEngine::SPos ReadPositionKey(const Json::Value& object);
// Adds the lots of one page of a 2005 answer to positions.
void ReadAggregatedPositions(const Json::Value& records, qvEngine::PositionInfos& positions);
// Adds the lots of one page of a 2195 answer to positions, their commission from user's rates.
void ReadDetailedPositions(const Json::Value& records,
                           int user,
                           qvEngine::PositionInfos& positions);

class CQryPositionCmd : public hostLib::ICommand {
public:
    static constexpr int kCode = 2005;

    // summary: the batch's summary, which a refusal also names under the user; may be null.
    explicit CQryPositionCmd(int user, PositionParam* summary = nullptr);
    ~CQryPositionCmd() override;

    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override { return description_; }

    int UserId() const { return user_; }
    PositionParam& Result() { return *result_; }

private:
    int user_;
    std::string description_;
    qvEngine::RefPtr<PositionParam> result_;
    qvEngine::RefPtr<PositionParam> summary_;
};

class CQryPositionCmd2 : public hostLib::ICommand, public QueryLinkUser {
public:
    static constexpr int kCode = 2195;

    explicit CQryPositionCmd2(int user);
    ~CQryPositionCmd2() override;

    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override { return description_; }
    // Over the query link.
    void GetCmdPath(unsigned& msgType, unsigned& link) override;

    int UserId() const { return user_; }
    PositionParam& Result() { return *result_; }

private:
    int user_;
    std::string description_;
    qvEngine::RefPtr<PositionParam> result_;
};

}  // namespace qvtrader
