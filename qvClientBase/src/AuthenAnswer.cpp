#include "AuthenAnswer.h"

#include <cstdio>
#include <set>

#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/session/AuthenInfo.h"

namespace clientbase {

namespace JsonRead = qvEngine::JsonRead;

namespace {

// How a dropped entry appears in the log: its text, or its JSON form when it is no text.
std::string Describe(const Json::Value& value) {
    std::string text =
        value.isString() ? JsonRead::String(value) : qvEngine::JsonText::Write(value);
    constexpr size_t kMaxShown = 80;
    if (text.size() > kMaxShown) {
        text.resize(kMaxShown);
        text += "...";
    }
    return text;
}

// Adds one address text to a list; an empty text adds nothing, a bad one is remembered.
void AddServer(const Json::Value& value, std::set<SServerAddr>& list, SPassedSession& session) {
    if (value.isString() && JsonRead::String(value).empty()) {
        return;
    }
    SServerAddr addr;
    if (value.isString() && ParseServerAddress(JsonRead::String(value), &addr)) {
        list.insert(addr);
    } else {
        session.Rejected.push_back(Describe(value));
    }
}

// The market servers: one text or an array of texts, each distinct text once in ascending order.
void AddMarketServers(const Json::Value& value, SPassedSession& session) {
    if (value.isString()) {
        AddServer(value, session.Servers.Market, session);
        return;
    }
    if (!value.isArray()) {
        session.Rejected.push_back(Describe(value));
        return;
    }
    std::set<std::string> texts;
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
        const Json::Value& item = JsonRead::At(value, i);
        if (item.isString()) {
            texts.insert(JsonRead::String(item));
        } else {
            session.Rejected.push_back(Describe(item));
        }
    }
    for (const std::string& text : texts) {
        AddServer(Json::Value(text), session.Servers.Market, session);
    }
}

// A 32-bit integer written as a JSON integer (the readers' integer test also passes booleans,
// which no server sends for an id).
bool ReadId(const Json::Value& value, int& out) {
    constexpr int64_t kNone = INT64_MIN;
    const int64_t number = value.isBool() ? kNone : JsonRead::Int64(value, kNone);
    if (number < INT32_MIN || number > INT32_MAX) {
        return false;
    }
    out = static_cast<int>(number);
    return true;
}

// R of a passed answer; false with the fault when it cannot be a session.
bool ReadPassed(const Json::Value& r, SPassedSession& session, std::string& fault) {
    const Json::Value& sessionId = JsonRead::At(r, 1);
    const Json::Value& investorId = JsonRead::At(r, 2);
    const Json::Value& sessionKey = JsonRead::At(r, 3);
    const Json::Value& list = JsonRead::At(r, 4);
    if (!ReadId(sessionId, session.SessionId) || !ReadId(investorId, session.InvestorId)) {
        fault = "会话编号或投资者编号无效";
        return false;
    }
    if (!sessionKey.isString()) {
        fault = "会话密钥不是文本";
        return false;
    }
    session.SessionKey = JsonRead::String(sessionKey);
    // The time is the last element; it must not be one of the two server texts in front of it.
    if (!list.isArray() || list.size() < 3) {
        fault = "服务器列表缺少服务器时间";
        return false;
    }
    const Json::Value& time = JsonRead::At(list, list.size() - 1);
    constexpr uint64_t kNoTime = UINT64_MAX;
    const uint64_t seconds = time.isBool() ? kNoTime : JsonRead::UInt64(time, kNoTime);
    if (seconds > UINT32_MAX) {
        fault = "服务器时间无效";
        return false;
    }
    session.ServerTime = static_cast<uint32_t>(seconds);

    AddServer(JsonRead::At(list, 0), session.Servers.Trade, session);
    AddServer(JsonRead::At(list, 1), session.Servers.Query, session);
    if (list.size() > 4) {
        AddServer(JsonRead::At(list, 3), session.Servers.MarketDown, session);
        AddMarketServers(JsonRead::At(list, 2), session);
    }
    return true;
}

}  // namespace

SAuthenVerdict ReadAuthenAnswer(const Json::Value& answer) {
    SAuthenVerdict verdict;
    const Json::Value& r = JsonRead::At(answer, 2);
    const Json::Value& status = JsonRead::At(r, 0);
    const int code = status.isBool() ? 0 : JsonRead::Int(status, 0);
    if (code == CMD_RESULT_FAILURE) {
        verdict.Text = kRefusedText;
        if (r.size() == 2) {
            verdict.Text += JsonRead::String(JsonRead::At(r, 1));
        } else if (r.size() == 3) {
            verdict.Result = AUTHEN_FORCE_OFFER;
            verdict.Text += JsonRead::String(JsonRead::At(r, 2));
        }
    } else if (code == CMD_RESULT_SUCCESS) {
        if (ReadPassed(r, verdict.Session, verdict.Fault)) {
            verdict.Passed = true;
            verdict.Result = AUTHEN_PASSED;
            verdict.Text = kPassedText;
        } else {
            verdict.Session = SPassedSession();
            verdict.Text = kMalformedText;
        }
    }
    return verdict;
}

}  // namespace clientbase
