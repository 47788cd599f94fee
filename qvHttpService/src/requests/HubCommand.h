// One request of the hub's account, investor, bank-card and payment family, made from its row of
// the request table (HubRequestTable.h): the constructor sets "requestCode" and the keys the row
// takes from the session (SHubFacts), SetCallerValues the caller's, and a success answer is read
// by the reader of the row's shape into the request's result record. Failure answers (10001 with
// a text) and everything else follow the standard answer handling.
//
// Nothing of a request or of its answer is logged here: both carry card, identity and mobile
// numbers, codes, answers to security questions, tokens and passwords.
#pragma once

#include <json/value.h>

#include <vector>

#include "HttpCommand.h"
#include "requests/HubAnswerReaders.h"
#include "requests/HubFacts.h"
#include "requests/HubRequestTable.h"

class CHubCommand : public CStandardHttpCommand {
public:
    // registrar: where a registration stores the new account (may be empty for other rows).
    CHubCommand(const SHubRequestSpec& spec, const SHubFacts& facts, HubRegistrar registrar = {});
    ~CHubCommand() override;

    enum class ECaller {
        kOk,
        kWrongValues,  // not one value per caller key, or a value of the wrong type: none written
    };
    // Writes the caller's values, one per caller key of the row in its order (a text as a string,
    // an integer as an int).
    ECaller SetCallerValues(const std::vector<Json::Value>& values);

    const SHubRequestSpec& Spec() const { return spec_; }

protected:
    bool FillResult(const Json::Value& answer) override;

private:
    const SHubRequestSpec& spec_;
    HubRegistrar registrar_;
};
