#include "requests/HubRequestTable.h"

#include <algorithm>

namespace {

using E = EHubRequest;
using S = EKeySource;
using A = EAnswerShape;

constexpr SHubKey Vendor{"vendor", S::kVendor};
constexpr SHubKey Token{"token", S::kWebToken};
constexpr SHubKey InvestorId{"investor_id", S::kInvestorId};
constexpr SHubKey UserIp{"user_ip", S::kPublicIp};

constexpr SHubKey Text(const char* key) {
    return {key, S::kCallerText};
}
constexpr SHubKey Integer(const char* key) {
    return {key, S::kCallerInteger};
}

// The staff queries of one investor: his id and the caller's token.
SHubRequestSpec InvestorQuery(E code, const char* name, A shape) {
    return {code, name, {Integer("investorId"), Text("token")}, shape};
}

std::vector<SHubRequestSpec> MakeSpecs() {
    std::vector<SHubRequestSpec> specs = {
        {E::kAllRiskControlGroup, "CAllRiskControlGroup", {Token}, A::kInvestorData},
        {E::kAllMemInforInCertainGroup,
         "CAllMemInforInCertainGroup",
         {Token, Integer("groupId")},
         A::kInvestorData},
        InvestorQuery(E::kCapitalOfCertainInvestors, "CCapitalOfCertainInvestors",
                      A::kInvestorCapital),
        InvestorQuery(E::kPositionOfCertainInvestors, "CPositionOfCertainInvestors",
                      A::kInvestorData),
        InvestorQuery(E::kSubmitOfCertainInvestors, "CSubmitOfCertainInvestors", A::kInvestorData),
        InvestorQuery(E::kBasisInfoOfCertainInvestors, "CBasisInfoOfCertainInvestors",
                      A::kInvestorData),
        InvestorQuery(E::kDealOfCertainInvestors, "CDealOfCertainInvestors", A::kInvestorData),
        {E::kAuthenticateInformation,
         "CAuthenticateInformation",
         {Vendor, Text("cell"), Text("platform"), Integer("simu")},
         A::kStandard},
        {E::kVerifyMessage,
         "CVerifyMessage",
         {{"ip", S::kPublicIp},
          Vendor,
          Text("cell"),
          Text("nickname"),
          Text("code"),
          {"params", S::kCallerTextOrNone},
          Text("gender"),
          Integer("profile")},
         A::kRegistration},
        {E::kAllEncryptedProblem, "CAllEncryptedProblem", {Token}, A::kQuestions},
        {E::kSetEncrypted,
         "CSetEncrypted",
         {{"username", S::kUserName},
          Vendor,
          Integer("q1id"),
          Text("q1answer"),
          Integer("q2id"),
          Text("q2answer"),
          Integer("q3id"),
          Text("q3answer")},
         A::kSecurityAnswers},
        {E::kAuthCodeOfEncrypted,
         "CAuthCodeOfEncrypted",
         {{"simu", S::kLiveFlag}, Vendor, Text("cell"), Text("code")},
         A::kStandard},
        {E::kModifyUserBasicInfo,
         "CModifyUserBasicInfo",
         {Token, InvestorId, Text("gender"), Integer("profile"), Text("nickname")},
         A::kStandard},
        {E::kModifyMobileWithFormerMobile,
         "CModifyMobileWithFormerMobile",
         {Token, {"type", S::kFixedInteger, 1}},
         A::kStandard},
        {E::kFormerAuthCodeOfModifyMobile,
         "CFormerAuthCodeOfModifyMobile",
         {Token, Text("code")},
         A::kStandard},
        {E::kValidateNewMobileOfModifyMobile,
         "CValidateNewMobileOfModifyMobile",
         {Token, Text("cell")},
         A::kStandard},
        {E::kSetNewMobileOfModifyMobile,
         "CSetNewMobileOfModifyMobile",
         {Token, Text("cell"), Text("code")},
         A::kStandard},
        {E::kGatewayList,
         "CGatewayList",
         {InvestorId, Token, {"platform", S::kFixedText, 0, "PC"}},
         A::kGateways},
        {E::kBindBankCardStep1,
         "CBindBankCardStep1",
         {Token,
          InvestorId,
          UserIp,
          {"id_type", S::kFixedText, 0, "IC"},
          Text("gateway"),
          Text("bank_code"),
          Text("bank_card_type"),
          Text("bank_card_no"),
          Text("bank_name"),
          Text("real_name"),
          Text("id_no"),
          Text("mobile_no")},
         A::kNeededMember,
         "requestNo"},
        {E::kBindBankCardStep2,
         "CBindBankCardStep2",
         {Token, InvestorId, Text("request_no"), Text("gateway"), Text("code")},
         A::kNeededMember,
         "agreementNo"},
        {E::kUnbindBankCard,
         "CUnbindBankCard",
         {Token, InvestorId, Text("agreement_no"), Text("gateway")},
         A::kNeededText},
        {E::kQuickPaymentStep1,
         "CQuickPaymentStep1",
         {InvestorId, Token, UserIp, Text("comment"), Text("currency"), Text("amount"),
          Text("id_type"), Text("gateway"), Text("agreement_no"), Text("bank_card_type"),
          Text("bank_card_no"), Text("bank_code"), Text("real_name"), Text("id_no"),
          Text("mobile_no")},
         A::kOptionalMember,
         "sessionToken"},
        {E::kQuickPaymentStep2,
         "CQuickPaymentStep2",
         {InvestorId, Token, UserIp, Text("session_token"), Text("code"), Text("gateway")},
         A::kNeededText},
        {E::kRefundStep2, "CRefundStep2", {Token, Text("code")}, A::kNeededText},
        {E::kAllAvailableBankOfLocal, "CAllAvailableBankOfLocal", {Token}, A::kLocalBanks},
        {E::kAvailableBankCardList,
         "CAvailableBankCardList",
         {InvestorId, Token, Text("gateway")},
         A::kBankCards},
        {E::kQRCodePayment,
         "CQRCodePayment",
         {Token, UserIp, Text("gateway"), Text("amount"), Text("currency"), Text("comment")},
         A::kQRCode},
        {E::kRefundStep1,
         "CRefundStep1",
         {Token, UserIp, Text("amount"), Text("agreement_no"), Text("comment"), Text("currency"),
          Text("gateway")},
         A::kStandard},
    };
    return specs;
}

bool FromCaller(EKeySource source) {
    return source == S::kCallerText || source == S::kCallerInteger ||
           source == S::kCallerTextOrNone;
}

}  // namespace

const std::vector<SHubRequestSpec>& HubRequestSpecs() {
    static const std::vector<SHubRequestSpec> specs = MakeSpecs();
    return specs;
}

const SHubRequestSpec* FindHubRequest(EHubRequest code) {
    const std::vector<SHubRequestSpec>& specs = HubRequestSpecs();
    const auto it = std::find_if(specs.begin(), specs.end(),
                                 [code](const SHubRequestSpec& spec) { return spec.Code == code; });
    return it != specs.end() ? &*it : nullptr;
}

int CallerKeyCount(const SHubRequestSpec& spec) {
    return static_cast<int>(
        std::count_if(spec.Keys.begin(), spec.Keys.end(),
                      [](const SHubKey& key) { return FromCaller(key.Source); }));
}
