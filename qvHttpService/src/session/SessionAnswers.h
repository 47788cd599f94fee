// Readers of the answers to the session requests of the hub (user permission 1002, exit
// confirmation 1003, behaviour-control rules 1008, system notices 3003, hot instruments 3004), and
// the merge of answered notices with the stored ones. They only read: the requests
// (SessionCommands.h) apply what they read to the user configuration and the node.
//
// Every value is read through the tolerant readers and taken only with the type the answer should
// give it. Numbers in texts are read with an overflow check and clamped to the int range.
#pragma once

#include <json/value.h>

#include <string>
#include <string_view>
#include <vector>

#include "hostLib/UserConfig.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/session/SysNotice.h"
#include "qvEngine/session/TradeRule.h"

namespace session {

enum class EAnswer {
    kPassed,   // result code 10000 with the payload the request needs
    kFailed,   // result code 10001 with a text: *failure holds it
    kIgnored,  // anything else: nothing changes
    kNoToken,  // 1002: result code 10000 without a token (a non-empty text in element 2)
};

// A decimal text read as atoi reads it (leading blanks, a sign, the digits up to the first other
// character; 0 without digits), a value beyond the int range clamped to its edge.
int ParseDecimal(std::string_view text);
// The three ids of "a,b,c": the part before the first comma, the part between the first and the
// last comma, the part after the last one ("4,9" gives 4, 9, 9; "5" gives 5, 5, 5).
std::vector<int> ParseQuestionIds(std::string_view text);
// Seconds of a millisecond count, truncated and clamped to the int range.
int MillisecondsToSeconds(int64_t milliseconds);

// 1002: a fresh record filled from the answer (the token from element 2, the privileges from 3,
// the profile from 4, the refund values from 5); a success without a token is kNoToken.
EAnswer ReadUserPermission(const Json::Value& answer,
                           hostLib::UserPermissionInfo* info,
                           std::string* failure);
// 1003: only a failure is read.
EAnswer ReadExitConfirmation(const Json::Value& answer, std::string* failure);
// 1008: the enabled flag and the details of the new rules (rule->Stops stays empty).
EAnswer ReadTradeRule(const Json::Value& answer, qvEngine::TradeRule* rule, std::string* failure);
// 3003: the notices of the answer in its order, each unread.
EAnswer ReadSystemNotices(const Json::Value& answer,
                          std::vector<qvEngine::RefPtr<SysNotice>>* notices,
                          std::string* failure);
// 3004: the codes of the answer's texts, in order.
EAnswer ReadHotInstruments(const Json::Value& answer,
                           std::vector<std::string>* codes,
                           std::string* failure);

// Merges the stored notices into the answered ones: a stored notice whose id the list already
// holds gives its unread flag to the first such notice, any other is appended; then the list is
// sorted newest first, keeping the order of notices posted at the same time.
void MergeStoredNotices(std::vector<qvEngine::RefPtr<SysNotice>>& notices,
                        const std::vector<qvEngine::RefPtr<SysNotice>>& stored);

}  // namespace session
