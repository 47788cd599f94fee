// The settlement commands: the statement query over the query server (9506), the settlement list
// of a user (2069) and its confirmation (2070), and the list of trade live-broadcast channels
// (66003). Each reports to the observers the caller attached and ends with its answer, but for a
// statement query answered in parts, which ends with its last part.
#pragma once

#include <memory>
#include <string>

#include "hostLib/Command.h"
#include "qvEngine/PnPNetUser.h"
#include "qvEngine/trade/SettlementRecords.h"
#include "qvEngine/trade/TraderTypes.h"
#include "settlement/StatementFacts.h"

namespace qvtrader {

// Statements of a range of trading days in one currency; IFeedbackObserver hears one
// QrySettlementsParam with a statement per answer part. While it lives the network node keeps the
// query link open for it.
class CQrySettlementsCmd : public hostLib::ICommand, public IPnPNetUser {
public:
    static constexpr int kCode = 9506;
    static constexpr unsigned kMsgType = 105;
    // The most statements one query takes (eight years of trading days): a server that keeps
    // sending parts past it fails the query instead of growing it without end.
    static constexpr size_t kMaxStatements = 2000;

    explicit CQrySettlementsCmd(std::unique_ptr<StatementFacts> facts = nullptr);
    ~CQrySettlementsCmd() override;

    void SetQuery(const SSettlementQuery& query) { query_ = query; }

    void BuildRequest() override;
    int ProcessFeedback(Json::Value& answer) override;
    std::string GetDescription() override { return "获取用户结算单..."; }
    void GetCmdPath(unsigned& msgType, unsigned& link) override;
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

private:
    SSettlementQuery query_;
    std::unique_ptr<StatementFacts> facts_;
    qvEngine::RefPtr<QrySettlementsParam> result_;
};

// The user's statement waiting for confirmation, stored in the trader node's settlement list;
// IBasicFeedbackObserver hears {2069, result, text, user}.
class CSettlementListCmd : public hostLib::ICommand {
public:
    static constexpr int kCode = 2069;

    explicit CSettlementListCmd(int user = 1, std::unique_ptr<StatementFacts> facts = nullptr);

    void BuildRequest() override;
    int ProcessFeedback(Json::Value& answer) override;
    std::string GetDescription() override { return "获取用户结算单..."; }

    int User() const { return user_; }

private:
    int user_;
    std::unique_ptr<StatementFacts> facts_;
};

// Tells the server that the stored statement was confirmed; user -1 names the stored statement's
// user. IBasicFeedbackObserver hears {2070, result, text}.
class CSettlementConfirmCmd : public hostLib::ICommand {
public:
    static constexpr int kCode = 2070;

    explicit CSettlementConfirmCmd(int user = -1) : user_(user) {}

    void BuildRequest() override;
    int ProcessFeedback(Json::Value& answer) override;
    std::string GetDescription() override { return "已确认结算单通知..."; }

private:
    int user_;
};

// The trade live-broadcast channels; IFeedbackObserver hears one TradeBroadcastParam.
class CTradeBroadcastCmd : public hostLib::ICommand {
public:
    static constexpr int kCode = 66003;

    explicit CTradeBroadcastCmd(int parameter) : parameter_(parameter) {}

    void BuildRequest() override;
    int ProcessFeedback(Json::Value& answer) override;
    std::string GetDescription() override { return "获取交易直播列表.."; }
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

private:
    int parameter_;
};

}  // namespace qvtrader
