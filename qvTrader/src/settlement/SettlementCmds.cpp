#include "settlement/SettlementCmds.h"

#include "TraderNodeOf.h"
#include "commands/CommandAnswer.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/Currency.h"
#include "qvEngine/Log.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"
#include "settlement/StatementRead.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;

namespace {

std::unique_ptr<StatementFacts> OrNodeFacts(std::unique_ptr<StatementFacts> facts) {
    return facts ? std::move(facts) : std::make_unique<NodeStatementFacts>();
}

qvNetwork* Network() {
    return qvGetNode<qvNetwork>(NODE_NETWORK);
}

using node_access::Trader;

constexpr char kMalformedStatement[] = "结算单数据格式错误";
constexpr char kTooManyStatements[] = "结算单数量超出上限";

}  // namespace

// --- 9506 --------------------------------------------------------------------------------------

CQrySettlementsCmd::CQrySettlementsCmd(std::unique_ptr<StatementFacts> facts)
    : facts_(OrNodeFacts(std::move(facts))), result_(new QrySettlementsParam) {
    result_->Code = kCode;
    if (qvNetwork* network = Network()) {
        network->AddQueryUser(this);
    }
}

CQrySettlementsCmd::~CQrySettlementsCmd() {
    if (qvNetwork* network = Network()) {
        network->RemoveQueryUser(this);
    }
}

void CQrySettlementsCmd::BuildRequest() {
    // The user id is not sent: the server answers for the session's investor.
    Json::Value body(Json::objectValue);
    Json::Value days(Json::arrayValue);
    days.append(query_.FromDay);
    days.append(query_.ToDay);
    body["trading_day"] = days;
    body["currency"] = g_CurrencyLocal2Server(query_.Currency);
    SetRequest(StandardRequest(kCode, body));
}

void CQrySettlementsCmd::GetCmdPath(unsigned& msgType, unsigned& link) {
    msgType = kMsgType;
    link = hostLib::CMD_LINK_QUERY;
}

int CQrySettlementsCmd::ProcessFeedback(Json::Value& answer) {
    const SAnswer read = ReadAnswer(answer);
    result_->Code = kCode;
    result_->Error = 0;
    if ((read.Status == kStatusSuccess || read.Status == kStatusPartial) &&
        result_->Settlements.size() >= kMaxStatements) {
        result_->Error = 1;
        result_->Text = kTooManyStatements;
        qvEngine::CLog::instance()->Error("[Trader ] [结算单查询超过%zu份, 已停止]",
                                          kMaxStatements);
    } else if (read.Status == kStatusSuccess || read.Status == kStatusPartial) {
        if (read.Data->isObject()) {
            result_->Settlements.push_back(ReadQueriedStatement(*read.Data, *facts_));
        } else {
            result_->Error = 1;
            result_->Text = kMalformedStatement;
        }
        if (read.Status == kStatusPartial && result_->Error == 0) {
            return 1;  // more parts follow
        }
    } else {
        result_->Error = 1;
        result_->Text = read.Text();
    }
    if (result_->Error != 0) {
        // A failed query carries no statements, not even those of the parts before.
        result_->Settlements.clear();
    }
    NotifyFeedback(*this, result_.get());
    return 2;
}

void CQrySettlementsCmd::OnNoAnswer(hostLib::ECmdEnd, const std::string& text) {
    result_->Settlements.clear();
    result_->Error = 1;
    result_->Text = text;
    NotifyFeedback(*this, result_.get());
}

// --- 2069 --------------------------------------------------------------------------------------

CSettlementListCmd::CSettlementListCmd(int user, std::unique_ptr<StatementFacts> facts)
    : user_(user), facts_(OrNodeFacts(std::move(facts))) {}

void CSettlementListCmd::BuildRequest() {
    // The header keeps the logged-in investor: a staff member fetching another investor's
    // statement names that investor in the body only.
    Json::Value body(Json::arrayValue);
    body.append(user_);
    SetRequest(StandardRequest(kCode, body));
}

int CSettlementListCmd::ProcessFeedback(Json::Value& answer) {
    const SAnswer read = ReadAnswer(answer);
    qvEngine::SBasicFeedback feedback;
    feedback.code = kCode;
    feedback.value = user_;
    if (read.Passed()) {
        qvTrader* trader = Trader();
        if (trader != nullptr &&
            !ApplySettlementList(trader->GetSettlementList(), *read.Data, user_, *facts_)) {
            feedback.result = 1;
            feedback.text = kMalformedStatement;
        }
    } else {
        feedback.result = 1;
        feedback.text = read.Text();
    }
    NotifyBasic(*this, feedback);
    return 2;
}

// --- 2070 --------------------------------------------------------------------------------------

void CSettlementConfirmCmd::BuildRequest() {
    const SettlementList* stored = nullptr;
    if (qvTrader* trader = Trader()) {
        stored = &trader->GetSettlementList();
    }
    if (user_ == -1 && stored != nullptr) {
        user_ = static_cast<int>(stored->UserId);
    }
    Json::Value body(Json::arrayValue);
    body.append(user_);
    body.append(stored != nullptr ? stored->Type : 0);
    body.append(stored != nullptr ? stored->TradingDay : 0u);
    SetRequest(StandardRequest(kCode, body));
}

int CSettlementConfirmCmd::ProcessFeedback(Json::Value& answer) {
    NotifyBasic(*this, FeedbackOf(kCode, ReadAnswer(answer)));
    return 2;
}

// --- 66003 -------------------------------------------------------------------------------------

void CTradeBroadcastCmd::BuildRequest() {
    Json::Value body(Json::arrayValue);
    body.append(parameter_);
    SetRequest(StandardRequest(kCode, body));
}

int CTradeBroadcastCmd::ProcessFeedback(Json::Value& answer) {
    const SAnswer read = ReadAnswer(answer);
    qvEngine::RefPtr<TradeBroadcastParam> result = new TradeBroadcastParam;
    result->Code = kCode;
    if (read.Passed()) {
        if (read.Data->isArray()) {
            for (const Json::Value& e : *read.Data) {
                TradeBroadcastInfo info;
                info.UserName = JsonRead::String(e, "user_name", "");
                info.Id = JsonRead::Int(e, "id", 0);
                info.Channel = JsonRead::UInt(e, "channel", 0);
                info.ContentRank = JsonRead::Int(e, "content_rank", 0);
                info.Days = JsonRead::Int(e, "days", 0);
                info.RemainingDays = JsonRead::Int(e, "remaining_days", 0);
                info.ContinuesUnit = JsonRead::String(e, "continues_unit", "");
                result->Broadcasts.push_back(info);
            }
        }
    } else {
        result->Error = 1;
        result->Text = read.Text();
    }
    NotifyFeedback(*this, result.get());
    return 2;
}

void CTradeBroadcastCmd::OnNoAnswer(hostLib::ECmdEnd, const std::string& text) {
    qvEngine::RefPtr<TradeBroadcastParam> result = new TradeBroadcastParam;
    result->Code = kCode;
    result->Error = 1;
    result->Text = text;
    NotifyFeedback(*this, result.get());
}

}  // namespace qvtrader
