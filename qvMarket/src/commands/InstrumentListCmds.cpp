#include "../MarketNode.h"
#include "../MarketResults.h"
#include "MarketCommands.h"
#include "answers/UntrustedText.h"
#include "hostLib/CommandLinks.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"

namespace market {

namespace {

// Reads an instrument list answer into the node and tells the IBasicFeedbackObserver observers.
// The node's map changes only with a successful, readable answer.
void ApplyInstrumentList(hostLib::ICommand& cmd,
                         const Json::Value& answer,
                         bool subscribed,
                         int feedbackCode) {
    // The subscribed-instrument answer carries no code: [identifier, [status, list]].
    const Json::ArrayIndex at = subscribed ? 1 : 2;
    const SAnswerStatus status = ReadStatus(answer, at);
    qvEngine::SBasicFeedback feedback;
    feedback.code = feedbackCode;
    InstrumentMap read;
    std::vector<std::string> rejected;
    if (!status.Ok()) {
        feedback.result = 1;
        feedback.text = status.Reason;
    } else if (!ReadInstruments(AnswerData(answer, at), read, &rejected)) {
        feedback.result = 1;
        feedback.text = "合约列表应答无效";
    }
    LogRejectedCodes(cmd.GetDescription().c_str(), rejected);
    if (feedback.result == 0) {
        if (qvMarketImpl* node = qvMarketImpl::Registered()) {
            node->ReplaceInstruments(subscribed, std::move(read));
        }
    } else if (subscribed) {
        qvEngine::CLog::instance()->Error("[Command] [获取已订阅合约信息出错, 原因:%s]",
                                          feedback.text.c_str());
    } else {
        qvEngine::CLog::instance()->Error("[Command] [获取所有合约列表出错, 原因:%s]",
                                          feedback.text.c_str());
    }
    cmd.Notify<qvEngine::IBasicFeedbackObserver>(
        [&](qvEngine::IBasicFeedbackObserver& o) { o.Update(feedback); });
}

Json::Value EmptyBody() {
    return Json::Value(Json::objectValue);
}

}  // namespace

// --- 1005 ---------------------------------------------------------------------------------------

CInstrumentListCmd::CInstrumentListCmd() : CLinkUserCmd(CLinkUse::kAuthenLink, kJoinNow) {}

CInstrumentListCmd::~CInstrumentListCmd() = default;

int CInstrumentListCmd::ProcessFeedback(Json::Value& answer) {
    link_.Leave();
    ApplyInstrumentList(*this, answer, false, CMD_INSTRUMENTS);
    return 2;
}

void CInstrumentListCmd::BuildRequest() {
    SetRequest(StandardRequest(CMD_INSTRUMENTS, EmptyBody()));
}

std::string CInstrumentListCmd::GetDescription() {
    return "获取所有合约列表...";
}

void CInstrumentListCmd::GetCmdPath(unsigned& msgType, unsigned& link) {
    msgType = kMsgType;
    link = hostLib::CMD_LINK_AUTH;
}

// --- Subscribed instruments ---------------------------------------------------------------------

CInstrumentSubedListCmd::CInstrumentSubedListCmd()
    : CLinkUserCmd(CLinkUse::kMarketLink, kJoinOnSend) {}

CInstrumentSubedListCmd::~CInstrumentSubedListCmd() = default;

int CInstrumentSubedListCmd::ProcessFeedback(Json::Value& answer) {
    ApplyInstrumentList(*this, answer, true, CMD_SUBSCRIBED_INSTRUMENTS);
    // Left after the answer is handled: leaving may close the link this answer came in on.
    link_.Leave();
    return 2;
}

void CInstrumentSubedListCmd::OnNoAnswer(hostLib::ECmdEnd, const std::string& text) {
    link_.Leave();
    Fail(text);
}

void CInstrumentSubedListCmd::Fail(const std::string& reason) {
    qvEngine::SBasicFeedback feedback;
    feedback.code = CMD_SUBSCRIBED_INSTRUMENTS;
    feedback.result = 1;
    feedback.text = reason;
    qvEngine::CLog::instance()->Error("[Command] [获取已订阅合约信息出错, 原因:%s]",
                                      reason.c_str());
    Notify<qvEngine::IBasicFeedbackObserver>(
        [&](qvEngine::IBasicFeedbackObserver& o) { o.Update(feedback); });
}

void CInstrumentSubedListCmd::BuildRequest() {
    // [identifier, [session id, investor id, session key], {}]: no code.
    qvNetwork* network = qvMarketImpl::Network();
    qvEngine::RefPtr<SMandatoryInfo> fresh;
    const SMandatoryInfo* facts =
        network != nullptr ? network->GetMandatoryInfo() : (fresh = new SMandatoryInfo).get();
    Json::Value session(Json::arrayValue);
    session.append(facts->SessionId);
    session.append(facts->InvestorId);
    session.append(facts->SessionKey);
    Json::Value request(Json::arrayValue);
    request.append(hostLib::GuidValue(GetGUID()));
    request.append(session);
    request.append(EmptyBody());
    SetRequest(request);
}

std::string CInstrumentSubedListCmd::GetDescription() {
    return "获取已订阅合约列表...";
}

void CInstrumentSubedListCmd::GetCmdPath(unsigned& msgType, unsigned& link) {
    msgType = kMsgType;
    link = hostLib::CMD_LINK_MARKET;
}

ECMDRetCode CInstrumentSubedListCmd::SendOut() {
    const ECMDRetCode sent = CLinkUserCmd::SendOut();
    if (sent != CMD_RET_SENT) {
        Fail(kMarketLinkDown);
    }
    return sent;
}

// --- 1010 ---------------------------------------------------------------------------------------

CQryMarketNodeCmd::CQryMarketNodeCmd() : CLinkUserCmd(CLinkUse::kAuthenLink, kJoinNow) {}

CQryMarketNodeCmd::~CQryMarketNodeCmd() = default;

int CQryMarketNodeCmd::ProcessFeedback(Json::Value& answer) {
    link_.Leave();
    const SAnswerStatus status = ReadStatus(answer);
    qvEngine::SBasicFeedback feedback;
    feedback.code = CMD_MARKET_NODES;
    const Json::Value& list = AnswerData(answer);
    if (!status.Ok() || !list.isArray()) {
        feedback.result = 1;
        feedback.text = status.Ok() ? "行情节点应答无效" : status.Reason;
    } else if (qvNetwork* network = qvMarketImpl::Network()) {
        std::set<SServerAddr>& market = network->GetServerList()->Market;
        market.clear();
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            SServerAddr addr;
            const std::string text = qvEngine::JsonRead::String(qvEngine::JsonRead::At(list, i));
            if (ParseServerAddress(text, &addr)) {
                market.insert(addr);
            } else {
                qvEngine::CLog::instance()->Error("[Market ] [忽略无效的行情服务器地址: %s]",
                                                  LogText(text).c_str());
            }
        }
    }
    Notify<qvEngine::IBasicFeedbackObserver>(
        [&](qvEngine::IBasicFeedbackObserver& o) { o.Update(feedback); });
    return 2;
}

void CQryMarketNodeCmd::BuildRequest() {
    SetRequest(StandardRequest(CMD_MARKET_NODES, EmptyBody()));
}

std::string CQryMarketNodeCmd::GetDescription() {
    return "获取行情节点...";
}

void CQryMarketNodeCmd::GetCmdPath(unsigned& msgType, unsigned& link) {
    msgType = 105;
    link = hostLib::CMD_LINK_AUTH;
}

}  // namespace market
