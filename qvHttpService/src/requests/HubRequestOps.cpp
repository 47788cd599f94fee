// The node's operations of the hub's account, investor, bank-card and payment requests: each makes
// its request from the request table with the caller's values in the row's order and sends it.
#include "HttpServiceImpl.h"
#include "qvEngine/Check.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "requests/HubCommand.h"

using qvEngine::RefPtr;
using E = EHubRequest;

namespace {

Json::Value Text(std::string text) {
    return Json::Value(std::move(text));
}

}  // namespace

void CHttpServiceImpl::SendHubRequest(EHubRequest code,
                                      const std::vector<Json::Value>& values,
                                      IFeedbackObserver* observer) {
    const SHubRequestSpec* spec = FindHubRequest(code);
    QV_DCHECK(spec != nullptr);
    if (spec == nullptr) {
        return;
    }
    // The account a registration created lives in this node's memory only.
    HubRegistrar registrar;
    if (spec->Shape == EAnswerShape::kRegistration) {
        registrar = [this](const std::string& user, const std::string& password) {
            SetRegisteredAccount(user, password);
        };
    }
    RefPtr<CHubCommand> command(new CHubCommand(*spec, facts_->Current(), std::move(registrar)));
    if (command->SetCallerValues(values) != CHubCommand::ECaller::kOk) {
        qvEngine::CLog::instance()->Report("[HTTP] [请求 %d 参数不符, 未发送]",
                                           command->RequestCode());
        return;
    }
    if (observer != nullptr) {
        command->addObserver(observer);
    }
    SendCommand(command.get());
}

void CHttpServiceImpl::QueryAllRiskControlGroup(IFeedbackObserver* observer) {
    SendHubRequest(E::kAllRiskControlGroup, {}, observer);
}

void CHttpServiceImpl::QueryAllMemInforInCertainGroup(int groupId, IFeedbackObserver* observer) {
    SendHubRequest(E::kAllMemInforInCertainGroup, {groupId}, observer);
}

void CHttpServiceImpl::QueryCapitalOfCertainInvestors(int investorId,
                                                      std::string token,
                                                      IFeedbackObserver* observer) {
    SendHubRequest(E::kCapitalOfCertainInvestors, {investorId, Text(std::move(token))}, observer);
}

void CHttpServiceImpl::QueryPositionOfCertainInvestors(int investorId,
                                                       std::string token,
                                                       IFeedbackObserver* observer) {
    SendHubRequest(E::kPositionOfCertainInvestors, {investorId, Text(std::move(token))}, observer);
}

void CHttpServiceImpl::QuerySubmitOfCertainInvestors(int investorId,
                                                     std::string token,
                                                     IFeedbackObserver* observer) {
    SendHubRequest(E::kSubmitOfCertainInvestors, {investorId, Text(std::move(token))}, observer);
}

void CHttpServiceImpl::QueryBasisInfoOfCertainInvestors(int investorId,
                                                        std::string token,
                                                        IFeedbackObserver* observer) {
    SendHubRequest(E::kBasisInfoOfCertainInvestors, {investorId, Text(std::move(token))}, observer);
}

void CHttpServiceImpl::QueryDealOfCertainInvestors(int investorId,
                                                   std::string token,
                                                   IFeedbackObserver* observer) {
    SendHubRequest(E::kDealOfCertainInvestors, {investorId, Text(std::move(token))}, observer);
}

void CHttpServiceImpl::AuthenticateInformation(std::string mobile,
                                               std::string platform,
                                               int simulated,
                                               IFeedbackObserver* observer) {
    SendHubRequest(E::kAuthenticateInformation,
                   {Text(std::move(mobile)), Text(std::move(platform)), simulated}, observer);
}

void CHttpServiceImpl::VerifyMessage(std::string mobile,
                                     std::string nickname,
                                     std::string code,
                                     std::string params,
                                     std::string gender,
                                     int avatar,
                                     IFeedbackObserver* observer) {
    SendHubRequest(E::kVerifyMessage,
                   {Text(std::move(mobile)), Text(std::move(nickname)), Text(std::move(code)),
                    Text(std::move(params)), Text(std::move(gender)), avatar},
                   observer);
}

void CHttpServiceImpl::QueryAllEncryptedProblem(IFeedbackObserver* observer) {
    SendHubRequest(E::kAllEncryptedProblem, {}, observer);
}

void CHttpServiceImpl::SetEncrypted(int question1,
                                    std::string answer1,
                                    int question2,
                                    std::string answer2,
                                    int question3,
                                    std::string answer3,
                                    IFeedbackObserver* observer) {
    SendHubRequest(E::kSetEncrypted,
                   {question1, Text(std::move(answer1)), question2, Text(std::move(answer2)),
                    question3, Text(std::move(answer3))},
                   observer);
}

void CHttpServiceImpl::SendAuthCodeOfEncrypted(std::string mobile,
                                               std::string code,
                                               IFeedbackObserver* observer) {
    SendHubRequest(E::kAuthCodeOfEncrypted, {Text(std::move(mobile)), Text(std::move(code))},
                   observer);
}

void CHttpServiceImpl::ModifyMobileWithFormerMobile(IFeedbackObserver* observer) {
    SendHubRequest(E::kModifyMobileWithFormerMobile, {}, observer);
}

void CHttpServiceImpl::SendFormerAuthCodeOfModifyMobile(std::string code,
                                                        IFeedbackObserver* observer) {
    SendHubRequest(E::kFormerAuthCodeOfModifyMobile, {Text(std::move(code))}, observer);
}

void CHttpServiceImpl::ValidateNewMobileOfModifyMobile(std::string mobile,
                                                       IFeedbackObserver* observer) {
    SendHubRequest(E::kValidateNewMobileOfModifyMobile, {Text(std::move(mobile))}, observer);
}

void CHttpServiceImpl::SetNewMobileOfModifyMobile(std::string mobile,
                                                  std::string code,
                                                  IFeedbackObserver* observer) {
    SendHubRequest(E::kSetNewMobileOfModifyMobile, {Text(std::move(mobile)), Text(std::move(code))},
                   observer);
}

void CHttpServiceImpl::ModifyUserBasicInfo(std::string gender,
                                           int avatar,
                                           std::string nickname,
                                           IFeedbackObserver* observer) {
    SendHubRequest(E::kModifyUserBasicInfo,
                   {Text(std::move(gender)), avatar, Text(std::move(nickname))}, observer);
}

void CHttpServiceImpl::QueryGatewayList(IFeedbackObserver* observer) {
    SendHubRequest(E::kGatewayList, {}, observer);
}

void CHttpServiceImpl::QueryAvailableBankCardList(std::string gateway,
                                                  IFeedbackObserver* observer) {
    SendHubRequest(E::kAvailableBankCardList, {Text(std::move(gateway))}, observer);
}

void CHttpServiceImpl::RefundStep1(std::string amount,
                                   std::string agreementNo,
                                   std::string comment,
                                   std::string currency,
                                   std::string gateway,
                                   IFeedbackObserver* observer) {
    SendHubRequest(E::kRefundStep1,
                   {Text(std::move(amount)), Text(std::move(agreementNo)), Text(std::move(comment)),
                    Text(std::move(currency)), Text(std::move(gateway))},
                   observer);
}

void CHttpServiceImpl::RefundStep2(std::string code, IFeedbackObserver* observer) {
    SendHubRequest(E::kRefundStep2, {Text(std::move(code))}, observer);
}

void CHttpServiceImpl::QuickPayStep1(std::string comment,
                                     std::string currency,
                                     std::string amount,
                                     std::string idType,
                                     std::string gateway,
                                     SBankCard card,
                                     IFeedbackObserver* observer) {
    // The card's verification value, validity, province and city are never sent.
    SendHubRequest(E::kQuickPaymentStep1,
                   {Text(std::move(comment)), Text(std::move(currency)), Text(std::move(amount)),
                    Text(std::move(idType)), Text(std::move(gateway)), Text(card.AgreementNo),
                    Text(card.BankCardType), Text(card.BankNo), Text(card.BankCode),
                    Text(card.RealName), Text(card.IdCard), Text(card.MobileNo)},
                   observer);
}

void CHttpServiceImpl::QuickPayStep2(std::string sessionToken,
                                     std::string code,
                                     std::string gateway,
                                     IFeedbackObserver* observer) {
    SendHubRequest(E::kQuickPaymentStep2,
                   {Text(std::move(sessionToken)), Text(std::move(code)), Text(std::move(gateway))},
                   observer);
}

void CHttpServiceImpl::PayByQRCode(std::string gateway,
                                   std::string amount,
                                   std::string currency,
                                   std::string comment,
                                   IFeedbackObserver* observer) {
    SendHubRequest(E::kQRCodePayment,
                   {Text(std::move(gateway)), Text(std::move(amount)), Text(std::move(currency)),
                    Text(std::move(comment))},
                   observer);
}

void CHttpServiceImpl::UnbindBankCard(std::string agreementNo,
                                      std::string gateway,
                                      IFeedbackObserver* observer) {
    SendHubRequest(E::kUnbindBankCard, {Text(std::move(agreementNo)), Text(std::move(gateway))},
                   observer);
}

void CHttpServiceImpl::BindBankCardStep1(std::string gateway,
                                         SBankCard card,
                                         IFeedbackObserver* observer) {
    // The agreement number, verification value, validity, province and city are never sent.
    SendHubRequest(
        E::kBindBankCardStep1,
        {Text(std::move(gateway)), Text(card.BankCode), Text(card.BankCardType), Text(card.BankNo),
         Text(card.BankName), Text(card.RealName), Text(card.IdCard), Text(card.MobileNo)},
        observer);
}

void CHttpServiceImpl::BindBankCardStep2(std::string requestNo,
                                         std::string gateway,
                                         std::string code,
                                         IFeedbackObserver* observer) {
    SendHubRequest(E::kBindBankCardStep2,
                   {Text(std::move(requestNo)), Text(std::move(gateway)), Text(std::move(code))},
                   observer);
}

void CHttpServiceImpl::QueryAllAvailableBankOfLocal(IFeedbackObserver* observer) {
    SendHubRequest(E::kAllAvailableBankOfLocal, {}, observer);
}
