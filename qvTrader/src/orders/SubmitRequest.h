// The request of an order or account operation: which command code an SSubmitInfo becomes and
// every member of its body, the price source of an attached leg, and the order-id reader.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "qvEngine/records/SSubmitInfo.h"

namespace qvtrader {

// Command codes of the operations.
enum ESubmitCode : int {
    SUBMIT_ORDER = 2001,    // open, close and new conditional orders
    SUBMIT_ACTION = 3001,   // reverse, clear, cancel all
    SUBMIT_CANCEL = 2044,   // cancel one order
    SUBMIT_EDIT = 2203,     // legs of a position or an order, change of a conditional order
    CANCEL_PENDING = 2219,  // cancel a set of pending orders
};

// The code and body of an operation's request.
struct SSubmitRequest {
    int Code = 0;
    Json::Value Body;
};

// Builds the request of info; requestId is the command's identifier value. false when info makes
// no request: an operation without a command, an edit without legs to change, a conditional order
// without a usable trigger, or an order id that is no 64-bit decimal number.
bool BuildSubmitRequest(const qvEngine::SSubmitInfo& info,
                        const Json::Value& requestId,
                        SSubmitRequest& out);

// The same request as text: its code into code, and the text JsonText::Write gives for the body
// BuildSubmitRequest builds appended to body, written straight from info. requestId is the
// command's identifier text.
bool WriteSubmitRequest(const qvEngine::SSubmitInfo& info,
                        const std::string& requestId,
                        int& code,
                        std::string& body);

// Reads an order id: the whole text a decimal number within 64 bits (an optional minus sign, no
// blanks, no plus sign). false for anything else, id untouched.
bool ParseOrderId(const std::string& text, int64_t& id);

// Turns a to z into A to Z in place; every other byte (GBK included) stays.
void ToUpperAscii(std::string& text);

// Whether the operation's request carries the legs info holds (the pairs it may carry:
// LegsCanBeSent of qvEngine/records/StopLegPairs.h).
bool WritesLegs(const qvEngine::SSubmitInfo& info);

}  // namespace qvtrader
