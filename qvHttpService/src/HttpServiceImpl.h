// The HTTP node (node type 11): the requests to the administration server, sent over a pool of
// sockets (CWebAsynSock) that grows to the number of requests in flight at once and is reused as
// sockets fall idle. The server's address is the deployment setting admin_server (port 8888 by
// default). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HttpCommand.h"
#include "WebAsynSock.h"
#include "qvEngine/nodes/qvHttpService.h"
#include "requests/HubCodes.h"
#include "requests/HubFacts.h"
#include "session/SessionNode.h"

class CHttpServiceImpl : public qvHttpService, public ISessionNode {
public:
    CHttpServiceImpl();
    ~CHttpServiceImpl() override;
    CHttpServiceImpl(const CHttpServiceImpl&) = delete;
    CHttpServiceImpl& operator=(const CHttpServiceImpl&) = delete;

    void Init() override;
    // Deletes every pooled socket: requests still waiting for answers are dropped untold.
    void Release() override;

    void QueryUserPermission() override;
    void ConfirmExit() override;
    void QueryTradeRuleOfBehaviorControl() override;
    void QueryAllRiskControlGroup(IFeedbackObserver* observer) override;
    void QueryAllMemInforInCertainGroup(int groupId, IFeedbackObserver* observer) override;
    void QueryCapitalOfCertainInvestors(int investorId,
                                        std::string token,
                                        IFeedbackObserver* observer) override;
    void QueryPositionOfCertainInvestors(int investorId,
                                         std::string token,
                                         IFeedbackObserver* observer) override;
    void QuerySubmitOfCertainInvestors(int investorId,
                                       std::string token,
                                       IFeedbackObserver* observer) override;
    void QueryBasisInfoOfCertainInvestors(int investorId,
                                          std::string token,
                                          IFeedbackObserver* observer) override;
    void QueryDealOfCertainInvestors(int investorId,
                                     std::string token,
                                     IFeedbackObserver* observer) override;
    void AuthenticateInformation(std::string mobile,
                                 std::string platform,
                                 int simulated,
                                 IFeedbackObserver* observer) override;
    void VerifyMessage(std::string mobile,
                       std::string nickname,
                       std::string code,
                       std::string params,
                       std::string gender,
                       int avatar,
                       IFeedbackObserver* observer) override;
    void QueryAllEncryptedProblem(IFeedbackObserver* observer) override;
    void SetEncrypted(int question1,
                      std::string answer1,
                      int question2,
                      std::string answer2,
                      int question3,
                      std::string answer3,
                      IFeedbackObserver* observer) override;
    void SendAuthCodeOfEncrypted(std::string mobile,
                                 std::string code,
                                 IFeedbackObserver* observer) override;
    void ModifyMobileWithFormerMobile(IFeedbackObserver* observer) override;
    void SendFormerAuthCodeOfModifyMobile(std::string code, IFeedbackObserver* observer) override;
    void ValidateNewMobileOfModifyMobile(std::string mobile, IFeedbackObserver* observer) override;
    void SetNewMobileOfModifyMobile(std::string mobile,
                                    std::string code,
                                    IFeedbackObserver* observer) override;
    void ModifyUserBasicInfo(std::string gender,
                             int avatar,
                             std::string nickname,
                             IFeedbackObserver* observer) override;
    void QuerySystemNotice() override;
    void QueryHotInstrument() override;
    void QueryGatewayList(IFeedbackObserver* observer) override;
    void QueryAvailableBankCardList(std::string gateway, IFeedbackObserver* observer) override;
    void RefundStep1(std::string amount,
                     std::string agreementNo,
                     std::string comment,
                     std::string currency,
                     std::string gateway,
                     IFeedbackObserver* observer) override;
    void RefundStep2(std::string code, IFeedbackObserver* observer) override;
    void QuickPayStep1(std::string comment,
                       std::string currency,
                       std::string amount,
                       std::string idType,
                       std::string gateway,
                       SBankCard card,
                       IFeedbackObserver* observer) override;
    void QuickPayStep2(std::string sessionToken,
                       std::string code,
                       std::string gateway,
                       IFeedbackObserver* observer) override;
    void PayByQRCode(std::string gateway,
                     std::string amount,
                     std::string currency,
                     std::string comment,
                     IFeedbackObserver* observer) override;
    void UnbindBankCard(std::string agreementNo,
                        std::string gateway,
                        IFeedbackObserver* observer) override;
    void BindBankCardStep1(std::string gateway,
                           SBankCard card,
                           IFeedbackObserver* observer) override;
    void BindBankCardStep2(std::string requestNo,
                           std::string gateway,
                           std::string code,
                           IFeedbackObserver* observer) override;
    void QueryAllAvailableBankOfLocal(IFeedbackObserver* observer) override;

    void SetNotices(const std::vector<qvEngine::RefPtr<SysNotice>>& notices) override;
    std::vector<qvEngine::RefPtr<SysNotice>>& GetNotices() override;
    int StoreNotices() override;
    void SetProfile(int avatar) override;
    int GetProfile() override;
    qvEngine::TradeRule& GetTradeRule() override;
    void SetRegisteredAccount(std::string userName, std::string password) override;
    int GetRegisteredAccount(std::string* userName, std::string* password) override;

    // Sends a request: 1 when its text went to a connecting socket, 0 when it was not sent (no
    // text could be built, no address is set, the connection could not start).
    int SendCommand(IHttpCommand* command);
    // The first pooled socket that is CLOSED; a new one joins the pool when none is.
    CWebAsynSock* GetIdleSocket();

    // The server's address; until it is set, the first request reads admin_server from the
    // deployment settings.
    void SetAdminServer(const std::string& host, int port);
    // Where the hub's requests take the session's token, investor, address, user name and account
    // mode from (the other nodes' records by default).
    void SetFacts(std::unique_ptr<IHubFacts> facts) { facts_ = std::move(facts); }
    SHubFacts Facts() const override { return facts_->Current(); }
    // Connect time-out, per-request deadline and answer cap of the requests sent from now on.
    void SetLimits(const SWebLimits& limits) { limits_ = limits; }
    size_t PoolSize() const { return pool_.size(); }
    const CWebAsynSock* PooledSocket(size_t index) const {
        return index < pool_.size() ? pool_[index].get() : nullptr;
    }

private:
    void LoadAdminServer();
    // Makes the request of code with the caller's values (one per caller key of its row), attaches
    // the observer and sends it.
    void SendHubRequest(EHubRequest code,
                        const std::vector<Json::Value>& values,
                        IFeedbackObserver* observer);

    int avatar_ = 0;
    std::vector<std::unique_ptr<CWebAsynSock>> pool_;
    std::vector<qvEngine::RefPtr<SysNotice>> notices_;
    std::string registeredUser_;
    std::string registeredPassword_;
    bool registered_ = false;
    qvEngine::TradeRule tradeRule_;
    bool addressKnown_ = false;
    std::string host_;
    int port_ = 8888;
    SWebLimits limits_;
    std::unique_ptr<IHubFacts> facts_;
};
