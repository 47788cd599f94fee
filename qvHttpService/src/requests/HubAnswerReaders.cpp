#include "requests/HubAnswerReaders.h"

#include <tuple>

#include "hostLib/Currency.h"
#include "qvEngine/Check.h"
#include "qvEngine/json/JsonFields.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/session/HubResults.h"

namespace JsonFields = qvEngine::JsonFields;
namespace JsonRead = qvEngine::JsonRead;

template <>
struct qvEngine::JsonFields::Table<SBankCard> {
    static constexpr auto kFields = std::make_tuple(Field("agreementNo", &SBankCard::AgreementNo),
                                                    Field("bankCardType", &SBankCard::BankCardType),
                                                    Field("bankCode", &SBankCard::BankCode),
                                                    Field("bankNo", &SBankCard::BankNo),
                                                    Field("bankName", &SBankCard::BankName),
                                                    Field("mobileNo", &SBankCard::MobileNo),
                                                    Field("realName", &SBankCard::RealName),
                                                    Field("idCard", &SBankCard::IdCard),
                                                    Field("cvv2", &SBankCard::Cvv2),
                                                    Field("validThru", &SBankCard::ValidThru),
                                                    Field("province", &SBankCard::Province),
                                                    Field("city", &SBankCard::City));
};

template <>
struct qvEngine::JsonFields::Table<SAvaBank> {
    static constexpr auto kFields = std::make_tuple(Field("bankCardType", &SAvaBank::BankCardType),
                                                    Field("bankCode", &SAvaBank::BankCode),
                                                    Field("bankName", &SAvaBank::BankName));
};

template <>
struct qvEngine::JsonFields::Table<SGatewayBarcode> {
    static constexpr auto kFields =
        std::make_tuple(Field("payAddr", &SGatewayBarcode::PayAddr),
                        Field("barcodeAddr", &SGatewayBarcode::BarcodeAddr),
                        Field("name", &SGatewayBarcode::Name),
                        Field("cname", &SGatewayBarcode::CName));
};

// The gateway's texts and amounts; an amount takes a real or an integer (a boolean counting as
// one). The type and mode, the agreement flag and the barcodes are read by hand (ReadGateway).
template <>
struct qvEngine::JsonFields::Table<SGateway> {
    static constexpr auto kFields =
        std::make_tuple(Field("name", &SGateway::Name),
                        Field("code", &SGateway::Code),
                        Field("desciption", &SGateway::Description),
                        Field("privateKey", &SGateway::PrivateKey),
                        Field("resultOkUrl", &SGateway::ResultOkUrl),
                        Field("resultFailUrl", &SGateway::ResultFailUrl),
                        Field("targetAddr", &SGateway::TargetAddr),
                        Field("notifyUrl", &SGateway::NotifyUrl),
                        Field("merchantId", &SGateway::MerchantId),
                        Field("gatewayTargetAddr", &SGateway::GatewayTargetAddr),
                        Field("payMinCommission", &SGateway::PayMinCommission),
                        Field("refundMinValue", &SGateway::RefundMinValue),
                        Field("refundCommissionRate", &SGateway::RefundCommissionRate),
                        Field("payMinValue", &SGateway::PayMinValue),
                        Field("payCommissionRate", &SGateway::PayCommissionRate),
                        Field("refundMaxValue", &SGateway::RefundMaxValue),
                        Field("refundMinCommission", &SGateway::RefundMinCommission),
                        Field("iconUrl", &SGateway::IconUrl),
                        Field("gateway_desc", &SGateway::GatewayDesc));
};

namespace {

const Json::Value& Payload(const Json::Value& answer) {
    return JsonRead::At(answer, 2);
}

// Sets *out to value when it is a text.
void TakeText(const Json::Value& value, std::string* out) {
    if (value.isString()) {
        *out = JsonRead::String(value);
    }
}

// One record per object element of the array in element 2; other elements are skipped.
template <typename Element, typename List>
bool ReadObjects(const Json::Value& answer, List* out) {
    const Json::Value& payload = Payload(answer);
    if (!payload.isArray()) {
        return false;
    }
    for (const Json::Value& element : payload) {
        if (element.isObject()) {
            Element record;
            JsonFields::Read(element, record);
            out->push_back(std::move(record));
        }
    }
    return true;
}

bool ReadRegistration(const Json::Value& answer, const HubRegistrar& registrar) {
    std::string user;
    std::string password;
    TakeText(JsonRead::At(answer, 3), &user);
    TakeText(JsonRead::At(answer, 4), &password);
    if (registrar) {
        registrar(user, password);
    }
    return true;
}

bool ReadInvestorData(const Json::Value& answer, SJsonForMaintainBefore& result) {
    if (!Payload(answer).isArray()) {
        return false;
    }
    result.Data = Payload(answer);
    return true;
}

bool ReadInvestorCapital(const Json::Value& answer, SJsonForMaintainBefore& result) {
    if (Payload(answer).isString()) {
        result.Currency = g_CurrencyServer2Local(JsonRead::String(Payload(answer)));
    }
    if (JsonRead::At(answer, 3).isArray()) {
        result.Data = JsonRead::At(answer, 3);
    }
    return true;
}

bool ReadQuestions(const Json::Value& answer, AllEncProblem& result) {
    if (!Payload(answer).isArray()) {
        return false;
    }
    for (const Json::Value& element : Payload(answer)) {
        const Json::Value& question = JsonRead::Member(element, "question");
        if (!question.isString()) {
            continue;
        }
        // A question without an integer id gets 0.
        const auto id = static_cast<unsigned>(JsonRead::Int64(element, "id", 0));
        const std::string text = JsonRead::String(question);
        result.QuestionsById.emplace(id, text);
        result.IdsByQuestion.emplace(text, id);
    }
    return true;
}

bool ReadSecurityAnswers(const Json::Value& answer, FeedbackParam& result) {
    TakeText(JsonRead::Member(Payload(answer), "cell"), &result.Text);
    return true;
}

bool ReadMember(const Json::Value& answer, const char* key, bool needed, FeedbackParam& result) {
    if (!Payload(answer).isObject()) {
        return false;
    }
    const Json::Value& member = JsonRead::Member(Payload(answer), key);
    if (!member.isString()) {
        return !needed;
    }
    result.Text = JsonRead::String(member);
    return true;
}

bool ReadNeededText(const Json::Value& answer, FeedbackParam& result) {
    if (!Payload(answer).isString()) {
        return false;
    }
    result.Text = JsonRead::String(Payload(answer));
    return true;
}

bool ReadQRCode(const Json::Value& answer, SQRCodePaymentValidate& result) {
    TakeText(Payload(answer), &result.First);
    TakeText(JsonRead::At(answer, 3), &result.Second);
    return true;
}

SGateway ReadGateway(const Json::Value& object) {
    SGateway gateway;
    JsonFields::Read(object, gateway);
    gateway.GatewayType = JsonRead::UInt(object, "gatewayType", 0);
    gateway.GatewayMode = JsonRead::UInt(object, "gatewayMode", 0);
    const Json::Value& agreement = JsonRead::Member(object, "agreementRequired");
    if (agreement.isString()) {
        gateway.AgreementRequired = JsonRead::String(agreement) == "Y" ? 1 : 0;
    }
    const Json::Value& barcodes = JsonRead::Member(object, "barcodes");
    if (barcodes.isArray()) {
        // An element that is no object still takes its place, with empty texts.
        for (const Json::Value& element : barcodes) {
            SGatewayBarcode barcode;
            JsonFields::Read(element, barcode);
            gateway.Barcodes.push_back(std::move(barcode));
        }
    }
    return gateway;
}

bool ReadGateways(const Json::Value& answer, SGatewayList& result) {
    if (!Payload(answer).isArray()) {
        return false;
    }
    for (const Json::Value& element : Payload(answer)) {
        if (element.isObject()) {
            result.Gateways.push_back(ReadGateway(element));
        }
    }
    return true;
}

}  // namespace

FeedbackParam* NewHubResult(EAnswerShape shape) {
    switch (shape) {
        case EAnswerShape::kInvestorData:
        case EAnswerShape::kInvestorCapital:
            return new SJsonForMaintainBefore;
        case EAnswerShape::kQuestions:
            return new AllEncProblem;
        case EAnswerShape::kQRCode:
            return new SQRCodePaymentValidate;
        case EAnswerShape::kLocalBanks:
            return new SAllAvaBankOfLocal;
        case EAnswerShape::kBankCards:
            return new SBankCardList;
        case EAnswerShape::kGateways:
            return new SGatewayList;
        case EAnswerShape::kStandard:
        case EAnswerShape::kRegistration:
        case EAnswerShape::kSecurityAnswers:
        case EAnswerShape::kNeededMember:
        case EAnswerShape::kOptionalMember:
        case EAnswerShape::kNeededText:
            break;
    }
    return new FeedbackParam;
}

bool ReadHubAnswer(const SHubRequestSpec& spec,
                   const Json::Value& answer,
                   FeedbackParam& result,
                   const HubRegistrar& registrar) {
    // NewHubResult made the record for this shape; a record of another type reads nothing.
    const auto read = [](auto reader, auto* record) {
        QV_DCHECK(record != nullptr);
        return record != nullptr && reader(*record);
    };
    switch (spec.Shape) {
        case EAnswerShape::kStandard:
            return true;
        case EAnswerShape::kRegistration:
            return ReadRegistration(answer, registrar);
        case EAnswerShape::kInvestorData:
            return read([&](auto& r) { return ReadInvestorData(answer, r); },
                        result.As<SJsonForMaintainBefore>());
        case EAnswerShape::kInvestorCapital:
            return read([&](auto& r) { return ReadInvestorCapital(answer, r); },
                        result.As<SJsonForMaintainBefore>());
        case EAnswerShape::kQuestions:
            return read([&](auto& r) { return ReadQuestions(answer, r); },
                        result.As<AllEncProblem>());
        case EAnswerShape::kSecurityAnswers:
            return ReadSecurityAnswers(answer, result);
        case EAnswerShape::kNeededMember:
            return ReadMember(answer, spec.Key, true, result);
        case EAnswerShape::kOptionalMember:
            return ReadMember(answer, spec.Key, false, result);
        case EAnswerShape::kNeededText:
            return ReadNeededText(answer, result);
        case EAnswerShape::kQRCode:
            return read([&](auto& r) { return ReadQRCode(answer, r); },
                        result.As<SQRCodePaymentValidate>());
        case EAnswerShape::kLocalBanks:
            return read([&](auto& r) { return ReadObjects<SAvaBank>(answer, &r.Banks); },
                        result.As<SAllAvaBankOfLocal>());
        case EAnswerShape::kBankCards:
            return read([&](auto& r) { return ReadObjects<SBankCard>(answer, &r.Cards); },
                        result.As<SBankCardList>());
        case EAnswerShape::kGateways:
            return read([&](auto& r) { return ReadGateways(answer, r); },
                        result.As<SGatewayList>());
    }
    return false;
}
