// The account, investor, bank-card and payment requests of the hub as one table: per request its
// code, its keys (those its constructor sets from the session and those the caller gives, with
// their types) and the shape of its answer. A request is built from its row (CHubCommand), and its
// answer is read by the reader of its shape (HubAnswerReaders.h).
#pragma once

#include <vector>

#include "requests/HubCodes.h"

enum class EKeySource {
    kVendor,            // the company code, a text
    kWebToken,          // the web session's token, a text
    kInvestorId,        // the logged-in investor's id, an integer
    kPublicIp,          // the public IP address, a text
    kUserName,          // the log-in user name, a text
    kLiveFlag,          // 1 when the log-in account's mode is live (0), else 0
    kFixedInteger,      // SHubKey::Number
    kFixedText,         // SHubKey::Text
    kCallerText,        // the caller's text
    kCallerInteger,     // the caller's integer
    kCallerTextOrNone,  // the caller's text; no key at all when it is empty
};

struct SHubKey {
    const char* Key;
    EKeySource Source;
    int Number = 0;
    const char* Text = nullptr;
};

// How an answer is read (one reader each); Key names the payload member a shape reads.
enum class EAnswerShape {
    kStandard,         // nothing to read
    kRegistration,     // elements 3 and 4: the new account, stored before anyone is told
    kInvestorData,     // an array in element 2, handed on as it came; none: nobody told
    kInvestorCapital,  // element 2 the currency code, element 3 the array; told in any case
    kQuestions,        // an array of {id, question}; none: nobody told
    kSecurityAnswers,  // an object's "cell" as the text; told in any case
    kNeededMember,     // an object's text member Key as the text; without it nobody is told
    kOptionalMember,   // an object's text member Key as the text; any object is told
    kNeededText,       // the text in element 2; without it nobody is told
    kQRCode,           // the texts of elements 2 and 3; told in any case
    kLocalBanks,       // an array of banks; none: nobody told
    kBankCards,        // an array of cards; none: nobody told
    kGateways,         // an array of gateways; none: nobody told
};

struct SHubRequestSpec {
    EHubRequest Code;
    const char* Name;           // the request's class name, for the log
    std::vector<SHubKey> Keys;  // constructor keys first, then the caller's in argument order
    EAnswerShape Shape;
    const char* Key = nullptr;  // the member kNeededMember and kOptionalMember read
};

// Every row, in code order.
const std::vector<SHubRequestSpec>& HubRequestSpecs();
// The row of code; never null for a code of EHubRequest.
const SHubRequestSpec* FindHubRequest(EHubRequest code);
// The number of keys a row's caller gives.
int CallerKeyCount(const SHubRequestSpec& spec);
