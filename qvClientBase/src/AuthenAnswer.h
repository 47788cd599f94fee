// Reading the account server's answer to the authentication (1001) and the session check (11).
//
// The answer is [code, identifier, R]:
//   passed   R = [10000, session id, investor id, session key, L]
//            L = [trade, query, time] or [trade, query, market, market download, ..., time]
//            (market: one text or an array of texts)
//   refused  R = [10001, reason] or [10001, n, reason] (the user may repeat with Force 1)
// Server addresses are "a.b.c.d:port". A passed answer that cannot be a session (a value of the
// wrong kind, no list, a list too short to hold the time) is a failure; an address that is not a
// dotted IPv4 address with a port 1..65535 is dropped on its own.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qvEngine/ServerList.h"

namespace clientbase {

inline constexpr int CMD_RESULT_SUCCESS = 10000;
inline constexpr int CMD_RESULT_FAILURE = 10001;

inline constexpr const char kPassedText[] = "验证通过";
inline constexpr const char kRefusedText[] = "拒绝登录:";
// Our own texts for answers the server should never give.
inline constexpr const char kMalformedText[] = "认证服务器的应答无效";
inline constexpr const char kNoAnswerText[] = "认证服务器没有应答";
inline constexpr const char kNotSentText[] = "无法连接认证服务器";

// Session values of a passed answer.
struct SPassedSession {
    int SessionId = 0;
    int InvestorId = 0;
    std::string SessionKey;
    SServerList Servers;
    uint32_t ServerTime = 0;
    std::vector<std::string> Rejected;  // address texts that were dropped
};

struct SAuthenVerdict {
    int Result = 0;    // EAuthenResult
    std::string Text;  // for the observers
    bool Passed = false;
    SPassedSession Session;  // when Passed
    std::string Fault;       // why a passed answer was refused as malformed; empty otherwise
};

// The core library's reader of "a.b.c.d:port".
using ::ParseServerAddress;

// The verdict of one whole answer [code, identifier, R]; never throws.
SAuthenVerdict ReadAuthenAnswer(const Json::Value& answer);

}  // namespace clientbase
