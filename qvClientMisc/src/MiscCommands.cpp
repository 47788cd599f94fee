#include "MiscCommands.h"

#include <cstdint>
#include <limits>

#include "ProfileFields.h"
#include "qvEngine/Log.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/session/UserProfile.h"

namespace clientmisc {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;

namespace {

constexpr const char kTag1Kind[] = "tag_1";

// The contest keys read as 64-bit integers; "name" is the one text.
struct SGameNumber {
    const char* Key;
    int64_t qvEngine::GameInfo::*Field;
};
// clang-format off
constexpr SGameNumber kGameNumbers[] = {
    {"apply_at",     &qvEngine::GameInfo::apply_at},
    {"apply_end_at", &qvEngine::GameInfo::apply_end_at},
    {"start_at",     &qvEngine::GameInfo::start_at},
    {"due_to",       &qvEngine::GameInfo::due_to},
    {"id",           &qvEngine::GameInfo::id},
};
// clang-format on

// A tag id: an integer 0..2^32-1, kept as an int key.
bool ReadTagId(const Json::Value& value, int* id) {
    const int64_t number = JsonRead::Int64(value, -1);
    if (number < 0 || number > std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    *id = static_cast<int>(static_cast<uint32_t>(number));
    return true;
}

}  // namespace

// --- 2042 --------------------------------------------------------------------------------------

CQryUsrProfileCmd::CQryUsrProfileCmd() : CMiscCommand(CMD_QRY_PROFILE) {}

std::string CQryUsrProfileCmd::GetDescription() {
    return "获取用户详细信息";
}

Json::Value CQryUsrProfileCmd::Body(const Json::Value& h0) {
    Json::Value body(Json::arrayValue);
    body.append(h0);
    return body;
}

bool CQryUsrProfileCmd::Apply(const Json::Value& data, FeedbackParam*) {
    if (!data.isObject()) {
        return false;
    }
    if (qvClientMisc* node = Node()) {
        ApplyProfile(data, node->GetUserProfile());
    }
    return true;
}

// --- 2032 --------------------------------------------------------------------------------------

CQryTagCmd::CQryTagCmd(const std::string& tagKind) : CMiscCommand(CMD_QRY_TAG), TagKind(tagKind) {}

std::string CQryTagCmd::GetDescription() {
    return "获取标签名";
}

Json::Value CQryTagCmd::Body(const Json::Value&) {
    Json::Value body(Json::arrayValue);
    body.append(TagKind);
    return body;
}

bool CQryTagCmd::Apply(const Json::Value& data, FeedbackParam*) {
    if (!data.isArray()) {
        return false;
    }
    qvClientMisc* node = Node();
    if (node == nullptr) {
        return true;
    }
    qvClientMisc::TagNames* table =
        TagKind == kTag1Kind ? node->GetTag1Names() : node->GetTag2Names();
    int dropped = 0;
    for (const Json::Value& entry : data) {
        int id = 0;
        if (!ReadTagId(JsonRead::At(entry, 0), &id)) {
            ++dropped;
            continue;
        }
        (*table)[id] = JsonRead::String(JsonRead::At(entry, 1));
    }
    if (dropped != 0) {
        qvEngine::CLog::instance()->Error("[Misc   ] [忽略无效的标签 %d 个]", dropped);
    }
    return true;
}

// --- 2052 --------------------------------------------------------------------------------------

CQryMatchingCmd::CQryMatchingCmd() : CMiscCommand(CMD_QRY_MATCHING) {}

std::string CQryMatchingCmd::GetDescription() {
    return "获取正在进行的比赛信息...";
}

Json::Value CQryMatchingCmd::Body(const Json::Value&) {
    return Json::Value(Json::arrayValue);
}

RefPtr<FeedbackParam> CQryMatchingCmd::NewResult() {
    return new qvEngine::MatchingParam(CMD_QRY_MATCHING, 0, std::string());
}

bool CQryMatchingCmd::Apply(const Json::Value& data, FeedbackParam* result) {
    auto* matching = result->As<qvEngine::MatchingParam>();
    if (!data.isArray() || matching == nullptr) {
        return false;
    }
    int dropped = 0;
    for (const Json::Value& entry : data) {
        if (!entry.isObject()) {
            ++dropped;
            continue;
        }
        RefPtr<qvEngine::GameInfo> game = new qvEngine::GameInfo;
        for (const SGameNumber& number : kGameNumbers) {
            (*game).*number.Field = JsonRead::Int64(entry, number.Key, 0);
        }
        game->name = JsonRead::String(entry, "name", std::string());
        matching->Games[game->id] = game;
    }
    if (dropped != 0) {
        qvEngine::CLog::instance()->Error("[Misc   ] [忽略无效的比赛 %d 个]", dropped);
    }
    return true;
}

// --- 2138 --------------------------------------------------------------------------------------

CJoinMatchCmd::CJoinMatchCmd(int matchId) : CMiscCommand(CMD_JOIN_MATCH), MatchId(matchId) {}

std::string CJoinMatchCmd::GetDescription() {
    return "比赛报名..";
}

Json::Value CJoinMatchCmd::Body(const Json::Value& h0) {
    Json::Value body(Json::arrayValue);
    body.append(h0);
    body.append(MatchId);
    return body;
}

bool CJoinMatchCmd::Apply(const Json::Value&, FeedbackParam*) {
    return true;
}

}  // namespace clientmisc
