// Node interface of the admin-server HTTP module (node type 11): requests to the administration
// server (one HTTP GET each, answered later on the main thread), the notices, the avatar index, the
// behaviour-control rules and the account a registration created. Every operation runs on the main
// thread. Request operations return nothing: whether a request went out is not reported, and an
// observer (null: none) hears only of answers, at most once per request, through
// IFeedbackObserver::Update with the request's result record.
#pragma once

#include <string>
#include <vector>

#include "qvEngine/RefObj.h"
#include "qvEngine/qvNode.h"
#include "qvEngine/session/BankCard.h"
#include "qvEngine/session/SysNotice.h"
#include "qvEngine/session/TradeRule.h"

namespace qvEngine {
class IFeedbackObserver;
}  // namespace qvEngine

class qvHttpService : public qvNode {
public:
    using IFeedbackObserver = qvEngine::IFeedbackObserver;

    ~qvHttpService() override;

    // Session requests: the user permission (1002) that opens the web session, the exit
    // confirmation (1003), the behaviour-control rules (1008).
    virtual void QueryUserPermission() = 0;
    virtual void ConfirmExit() = 0;
    virtual void QueryTradeRuleOfBehaviorControl() = 0;

    // Staff queries: risk-control groups (2001), the members of a group (2002), and the capital,
    // positions, orders, basic data and fills of an investor (2003 to 2007) under the caller's
    // token.
    virtual void QueryAllRiskControlGroup(IFeedbackObserver* observer) = 0;
    virtual void QueryAllMemInforInCertainGroup(int groupId, IFeedbackObserver* observer) = 0;
    virtual void QueryCapitalOfCertainInvestors(int investorId,
                                                std::string token,
                                                IFeedbackObserver* observer) = 0;
    virtual void QueryPositionOfCertainInvestors(int investorId,
                                                 std::string token,
                                                 IFeedbackObserver* observer) = 0;
    virtual void QuerySubmitOfCertainInvestors(int investorId,
                                               std::string token,
                                               IFeedbackObserver* observer) = 0;
    virtual void QueryBasisInfoOfCertainInvestors(int investorId,
                                                  std::string token,
                                                  IFeedbackObserver* observer) = 0;
    virtual void QueryDealOfCertainInvestors(int investorId,
                                             std::string token,
                                             IFeedbackObserver* observer) = 0;

    // Account opening: the SMS code (3001) and the registration (3002).
    virtual void AuthenticateInformation(std::string mobile,
                                         std::string platform,
                                         int simulated,
                                         IFeedbackObserver* observer) = 0;
    virtual void VerifyMessage(std::string mobile,
                               std::string nickname,
                               std::string code,
                               std::string params,
                               std::string gender,
                               int avatar,
                               IFeedbackObserver* observer) = 0;
    // Security questions (3005), the answers (3006), the code that confirms them (3011).
    virtual void QueryAllEncryptedProblem(IFeedbackObserver* observer) = 0;
    virtual void SetEncrypted(int question1,
                              std::string answer1,
                              int question2,
                              std::string answer2,
                              int question3,
                              std::string answer3,
                              IFeedbackObserver* observer) = 0;
    virtual void SendAuthCodeOfEncrypted(std::string mobile,
                                         std::string code,
                                         IFeedbackObserver* observer) = 0;
    // Change of the registered mobile number (3013 to 3016).
    virtual void ModifyMobileWithFormerMobile(IFeedbackObserver* observer) = 0;
    virtual void SendFormerAuthCodeOfModifyMobile(std::string code,
                                                  IFeedbackObserver* observer) = 0;
    virtual void ValidateNewMobileOfModifyMobile(std::string mobile,
                                                 IFeedbackObserver* observer) = 0;
    virtual void SetNewMobileOfModifyMobile(std::string mobile,
                                            std::string code,
                                            IFeedbackObserver* observer) = 0;
    // Nickname, gender and avatar (3012).
    virtual void ModifyUserBasicInfo(std::string gender,
                                     int avatar,
                                     std::string nickname,
                                     IFeedbackObserver* observer) = 0;
    // Session requests: system notices (3003) and hot instruments (3004).
    virtual void QuerySystemNotice() = 0;
    virtual void QueryHotInstrument() = 0;

    // Payment gateways (4001), bound cards (4013), refund (4016, 4009), quick payment (4007, 4008),
    // QR-code payment (4015), unbinding (4006), binding (4004, 4005), the local bank list (4012).
    virtual void QueryGatewayList(IFeedbackObserver* observer) = 0;
    virtual void QueryAvailableBankCardList(std::string gateway, IFeedbackObserver* observer) = 0;
    virtual void RefundStep1(std::string amount,
                             std::string agreementNo,
                             std::string comment,
                             std::string currency,
                             std::string gateway,
                             IFeedbackObserver* observer) = 0;
    virtual void RefundStep2(std::string code, IFeedbackObserver* observer) = 0;
    virtual void QuickPayStep1(std::string comment,
                               std::string currency,
                               std::string amount,
                               std::string idType,
                               std::string gateway,
                               SBankCard card,
                               IFeedbackObserver* observer) = 0;
    virtual void QuickPayStep2(std::string sessionToken,
                               std::string code,
                               std::string gateway,
                               IFeedbackObserver* observer) = 0;
    virtual void PayByQRCode(std::string gateway,
                             std::string amount,
                             std::string currency,
                             std::string comment,
                             IFeedbackObserver* observer) = 0;
    virtual void UnbindBankCard(std::string agreementNo,
                                std::string gateway,
                                IFeedbackObserver* observer) = 0;
    virtual void BindBankCardStep1(std::string gateway,
                                   SBankCard card,
                                   IFeedbackObserver* observer) = 0;
    virtual void BindBankCardStep2(std::string requestNo,
                                   std::string gateway,
                                   std::string code,
                                   IFeedbackObserver* observer) = 0;
    virtual void QueryAllAvailableBankOfLocal(IFeedbackObserver* observer) = 0;

    // The notice list: replaced by a copy (each record shared), read in place, written to the
    // local store (the store's result).
    virtual void SetNotices(const std::vector<qvEngine::RefPtr<SysNotice>>& notices) = 0;
    virtual std::vector<qvEngine::RefPtr<SysNotice>>& GetNotices() = 0;
    virtual int StoreNotices() = 0;

    // The avatar index the picture chooser set (0 at start).
    virtual void SetProfile(int avatar) = 0;
    virtual int GetProfile() = 0;

    // The behaviour-control rules; callers may change them in place.
    virtual qvEngine::TradeRule& GetTradeRule() = 0;

    // The account a registration created: stored with the flag set; 0 while none is, else both
    // copied out (a null pointer is skipped) and 1.
    virtual void SetRegisteredAccount(std::string userName, std::string password) = 0;
    virtual int GetRegisteredAccount(std::string* userName, std::string* password) = 0;
};
