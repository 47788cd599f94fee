// The logged-in user's account facts kept by the client-misc node: the profile (SUeser) and the
// contests the server runs (GameInfo, handed to the caller in a MatchingParam, never kept).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "qvEngine/RefObj.h"
#include "qvEngine/session/FeedbackParam.h"

namespace qvEngine {

// Fields are named by the answer keys that fill them; the profile answer (2042) fills the named
// ones, nothing in the system fills the others.
struct SUeser : public RefObj {
    ~SUeser() override;

    int Reserved = 0;
    std::string username;
    std::string name;
    std::string ExtraText1;
    std::string ExtraText2;
    std::string id_card;
    std::string gender;
    std::string email;
    std::string qq;
    std::string mobile;
    std::string phone;
    std::string province;
    std::string city;
    std::string address;
    std::string description;
    int status = 0;
    int ExtraFlag = 1;
    int tag_1 = -1;  // tag id of kind "tag_1"; -1 none
    int tag_2 = -1;  // tag id of kind "tag_2"; -1 none
    std::string contest;
};

// One contest as the contest query (2052) lists it; times as the server sends them.
struct GameInfo : public RefObj {
    ~GameInfo() override;

    int64_t id = 0;
    int64_t apply_at = 0;
    int64_t apply_end_at = 0;
    int64_t start_at = 0;
    int64_t due_to = 0;
    std::string name;
};

// The contest query's result: the running contests by id.
struct MatchingParam : public FeedbackParam {
    MatchingParam() = default;
    MatchingParam(int code, int error, const std::string& text)
        : FeedbackParam(code, error, text) {}
    ~MatchingParam() override;

    std::map<int64_t, RefPtr<GameInfo>> Games;
};

}  // namespace qvEngine
