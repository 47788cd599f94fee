#include "requests/HubCommand.h"

#include <utility>

#include "qvEngine/json/JsonRead.h"

namespace {

constexpr char kVendor[] = "TRVK";  // the company code

bool IsCallerKey(EKeySource source) {
    return source == EKeySource::kCallerText || source == EKeySource::kCallerInteger ||
           source == EKeySource::kCallerTextOrNone;
}

}  // namespace

CHubCommand::CHubCommand(const SHubRequestSpec& spec,
                         const SHubFacts& facts,
                         HubRegistrar registrar)
    : CStandardHttpCommand(static_cast<int>(spec.Code), NewHubResult(spec.Shape)),
      spec_(spec),
      registrar_(std::move(registrar)) {
    Json::Value& request = Request();
    for (const SHubKey& key : spec.Keys) {
        switch (key.Source) {
            case EKeySource::kVendor:
                request[key.Key] = kVendor;
                break;
            case EKeySource::kWebToken:
                request[key.Key] = facts.WebToken;
                break;
            case EKeySource::kInvestorId:
                request[key.Key] = facts.InvestorId;
                break;
            case EKeySource::kPublicIp:
                request[key.Key] = facts.PublicIp;
                break;
            case EKeySource::kUserName:
                request[key.Key] = facts.UserName;
                break;
            case EKeySource::kLiveFlag:
                request[key.Key] = facts.AccountMode == 0 ? 1 : 0;
                break;
            case EKeySource::kFixedInteger:
                request[key.Key] = key.Number;
                break;
            case EKeySource::kFixedText:
                request[key.Key] = key.Text;
                break;
            case EKeySource::kCallerText:
            case EKeySource::kCallerInteger:
            case EKeySource::kCallerTextOrNone:
                break;
        }
    }
}

CHubCommand::~CHubCommand() = default;

CHubCommand::ECaller CHubCommand::SetCallerValues(const std::vector<Json::Value>& values) {
    size_t next = 0;
    for (const SHubKey& key : spec_.Keys) {
        if (!IsCallerKey(key.Source)) {
            continue;
        }
        if (next >= values.size()) {
            return ECaller::kWrongValues;
        }
        const Json::Value& value = values[next++];
        const bool integer = key.Source == EKeySource::kCallerInteger;
        if (integer ? !value.isInt() : !value.isString()) {
            return ECaller::kWrongValues;
        }
    }
    if (next != values.size()) {
        return ECaller::kWrongValues;
    }
    next = 0;
    for (const SHubKey& key : spec_.Keys) {
        if (!IsCallerKey(key.Source)) {
            continue;
        }
        const Json::Value& value = values[next++];
        if (key.Source == EKeySource::kCallerTextOrNone &&
            qvEngine::JsonRead::String(value).empty()) {
            continue;
        }
        Request()[key.Key] = value;
    }
    return ECaller::kOk;
}

bool CHubCommand::FillResult(const Json::Value& answer) {
    return ReadHubAnswer(spec_, answer, *Result(), registrar_);
}
