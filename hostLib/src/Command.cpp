#include "hostLib/Command.h"

#include "hostLib/CodingConv.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/HostLog.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/session/FeedbackParam.h"

namespace hostLib {

namespace JsonRead = qvEngine::JsonRead;
namespace JsonText = qvEngine::JsonText;

ICommandOwner::~ICommandOwner() = default;

int64_t ICommand::market_req_id = 1;

ICommand::ICommand(int flag) : guid_(new TDGUID(0)), flag_(flag) {}

ICommand::~ICommand() = default;

void ICommand::GetCmdPath(unsigned& msgType, unsigned& link) {
    msgType = kDefaultMsgType;
    link = CMD_LINK_TRADE;
}

int ICommand::GetCmdStatus() {
    return status_;
}

void ICommand::Serialize(Json::Value& header) {
    const SCmdHeader facts = CurrentHeader();
    header = Json::Value(Json::arrayValue);
    header.append(facts.InvestorId);
    header.append(facts.SessionId);
    header.append(facts.SessionKey);
}

Json::Value ICommand::StandardRequest(int code, const Json::Value& body) {
    Json::Value request(Json::arrayValue);
    request.append(code);
    request.append(GuidValue(GetGUID()));
    Json::Value header;
    Serialize(header);
    request.append(header);
    request.append(body);
    return request;
}

void ICommand::NoteRequest(const Json::Value& request) {
    code_ = JsonRead::Int(JsonRead::At(request, 0), 0);
    const Json::Value& id = JsonRead::At(request, 1);
    sent_identifier_ = id.isString() && id.asString() == GetIdText();
    status_ = CMD_STATUS_BUILT;
}

void ICommand::SetRequest(const Json::Value& request) {
    // A request the servers' readers would refuse is not sent at all: SendOut finds it empty.
    if (JsonText::Write(request, &request_) != JsonText::EWrite::kOk) {
        request_.clear();
        LogError("[Command] [请求嵌套过深 " + GetDescription() + "]");
    }
    NoteRequest(request);
}

void ICommand::SetRequestText(const std::string& text) {
    request_ = text;
    Json::Value parsed;
    JsonText::Parse(text, &parsed);
    NoteRequest(parsed);
}

void ICommand::StandardRequestHead(int code, std::string& text) {
    text += '[';
    JsonText::AppendInteger(static_cast<int64_t>(code), &text);
    text += ',';
    JsonText::AppendString(GetIdText(), &text);
    text += ',';
    // The standard header, as ICommand::Serialize writes it.
    const SCmdHeader facts = CurrentHeader();
    text += '[';
    JsonText::AppendInteger(static_cast<int64_t>(facts.InvestorId), &text);
    text += ',';
    JsonText::AppendInteger(static_cast<int64_t>(facts.SessionId), &text);
    text += ',';
    JsonText::AppendString(facts.SessionKey, &text);
    text += "],";
}

void ICommand::SetWrittenRequest(std::string text, int code) {
    request_ = std::move(text);
    code_ = code;
    sent_identifier_ = true;
    status_ = CMD_STATUS_BUILT;
}

ECMDRetCode ICommand::SendOut() {
    unsigned msgType = 0;
    unsigned link = 0;
    GetCmdPath(msgType, link);
    // ASCII text goes out as it is; only other text is converted to the wire coding.
    const std::string coding = WireEncoding();
    std::string converted;
    const std::string* wire = nullptr;
    if (request_.empty()) {
        LogError("[Command] [无请求可发送 " + GetDescription() + "]");
    } else if (CCodingConv::KeepsBytes(coding, request_)) {
        wire = &request_;
    } else if (!CCodingConv::FromUTF8(coding, request_, converted)) {
        LogError("[Command] [未知的编码 " + coding + "]");
    } else if (!converted.empty()) {
        wire = &converted;
    }
    // The manager learns the link before the frame goes: an answer may come back at once.
    if (CommandMgr* mgr = CommandMgr::Instance(); mgr && wire) {
        mgr->OnSending(this, link);
    }
    const int before = status_;
    const ECMDRetCode result =
        wire && SendOnLink(link, *wire, msgType) == 1 ? CMD_RET_SENT : CMD_RET_DISCONNECTED;
    if (status_ == before) {  // not already ended by an answer that came during the send
        status_ = result == CMD_RET_SENT ? CMD_STATUS_SENT : CMD_STATUS_NOT_SENT;
    }
    if (CommandMgr* mgr = CommandMgr::Instance()) {
        // Last use of this object: dropping a command that was not sent, or ending one whose link
        // closed while it went out, may release its last reference.
        mgr->OnSendDone(this, result == CMD_RET_SENT);
    }
    return result;
}

int ICommand::ProcessFeedbackText(std::string_view) {
    return 0;
}

void ICommand::OnNoAnswer(ECmdEnd, const std::string& text) {
    qvEngine::RefPtr<FeedbackParam> param = new FeedbackParam(code_, 1, text);
    Notify<qvEngine::IFeedbackObserver>(
        [&](qvEngine::IFeedbackObserver& o) { o.Update(param.get()); });
    qvEngine::SBasicFeedback feedback;
    feedback.code = code_;
    feedback.result = 1;
    feedback.text = text;
    Notify<qvEngine::IBasicFeedbackObserver>(
        [&](qvEngine::IBasicFeedbackObserver& o) { o.Update(feedback); });
}

}  // namespace hostLib
