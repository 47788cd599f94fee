// The client-misc node's four server commands.
//
//   2042 profile    body [H0]                  data: object of profile keys
//   2032 tag names  body [TagKind]             data: [[tag id, name], ...]
//   2052 contests   body []                    data: [{"id", "apply_at", "apply_end_at",
//                                                      "start_at", "due_to", "name"}, ...]
//   2138 sign-up    body [H0, MatchId]         data: not read
#pragma once

#include <string>

#include "MiscCommand.h"

namespace clientmisc {

class CQryUsrProfileCmd : public CMiscCommand {
public:
    static constexpr int CMD_QRY_PROFILE = 2042;
    CQryUsrProfileCmd();
    std::string GetDescription() override;

protected:
    Json::Value Body(const Json::Value& h0) override;
    // Fills the node's profile.
    bool Apply(const Json::Value& data, FeedbackParam* result) override;
};

class CQryTagCmd : public CMiscCommand {
public:
    static constexpr int CMD_QRY_TAG = 2032;
    explicit CQryTagCmd(const std::string& tagKind);
    std::string GetDescription() override;

    std::string TagKind;

protected:
    Json::Value Body(const Json::Value& h0) override;
    // Adds or replaces the named entries of the node's table of this kind ("tag_1", else "tag_2").
    bool Apply(const Json::Value& data, FeedbackParam* result) override;
};

class CQryMatchingCmd : public CMiscCommand {
public:
    static constexpr int CMD_QRY_MATCHING = 2052;
    CQryMatchingCmd();
    std::string GetDescription() override;

protected:
    Json::Value Body(const Json::Value& h0) override;
    // The result is a MatchingParam.
    qvEngine::RefPtr<FeedbackParam> NewResult() override;
    // Lists the contests in the result by id (a later entry replaces an earlier one); the node
    // keeps nothing.
    bool Apply(const Json::Value& data, FeedbackParam* result) override;
};

class CJoinMatchCmd : public CMiscCommand {
public:
    static constexpr int CMD_JOIN_MATCH = 2138;
    explicit CJoinMatchCmd(int matchId);
    std::string GetDescription() override;

    int MatchId = 0;

protected:
    Json::Value Body(const Json::Value& h0) override;
    bool Apply(const Json::Value& data, FeedbackParam* result) override;
};

}  // namespace clientmisc
