// What the query commands share: reading an answer's status and data, the money rule, and the
// user of the query link that a command stays while it lives.
//
// An answer is [code, identifier, [status, data]]; status 10000 is success, 10001 failure (data
// is the reason text), 10003 one page of records with more to follow.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "qvEngine/PnPNetUser.h"

namespace qvtrader {

enum EAnswerStatus : int {
    ANSWER_SUCCESS = 10000,
    ANSWER_FAILURE = 10001,
    ANSWER_PARTIAL = 10003,
};

// The message type of the requests sent on the query link.
inline constexpr unsigned kQueryMsgType = 105;

// Text of a query whose answer carried a status nobody knows: it is reported as a failure, so
// that no observer mistakes it for an account without records.
inline constexpr const char kUnknownStatusText[] = "未知的回答状态";

// Element [2][0] when it is an integer, else -1.
int AnswerStatus(const Json::Value& answer);
// Element [2][1] (null when absent).
const Json::Value& AnswerData(const Json::Value& answer);
// The data when it is an array, else an empty array (for iterating over records).
const Json::Value& Records(const Json::Value& data);
// A reason as text: a string as it is, any other value but null as compact JSON.
std::string AnswerText(const Json::Value& data);

// Decimal text of an integral value, else empty.
std::string IntegerText(const Json::Value& value);

// Keeps the query link open while the object lives (registered with the network node, when one
// is registered).
class QueryLinkUser : public IPnPNetUser {
public:
    QueryLinkUser();
    ~QueryLinkUser() override;
    QueryLinkUser(const QueryLinkUser&) = delete;
    QueryLinkUser& operator=(const QueryLinkUser&) = delete;
};

}  // namespace qvtrader
