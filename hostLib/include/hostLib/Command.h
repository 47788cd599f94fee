// The base of every server command.
//
// A command is made with new, pushed to the command manager (which holds a reference until the
// command ends), built and sent:
//
//   RefPtr<CMyCmd> cmd = new CMyCmd(...);
//   CommandMgr::Instance()->PushCommand(cmd.get());
//   cmd->addObserver(observer);
//   cmd->BuildRequest();
//   ECMDRetCode sent = cmd->SendOut();
//
// The request is the JSON array [code, identifier, header, body]; the identifier is the command's
// TDGUID as decimal text and the header what Serialize writes. The manager hands every answer to
// ProcessFeedback: 2 ends the command, 1 keeps it for further answers (pages). A command whose
// answer never comes ends with OnNoAnswer: after the manager's time-out, or at once when the link
// it waits on closes. A command that could not be sent is dropped by the manager at once; its
// sender still holds its own reference.
//
// The default OnNoAnswer notice is a plain FeedbackParam carrying the command's code; observers
// tell it from the command's own result record with FeedbackParam::As<T>().
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "hostLib/TDGUID.h"
#include "qvEngine/Observer.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/session/CommandTypes.h"

namespace hostLib {

// What GetCmdStatus reports.
enum ECmdStatus : int {
    CMD_STATUS_CREATED = 0,
    CMD_STATUS_BUILT = 1,      // a request is written
    CMD_STATUS_SENT = 2,       // handed to the link, waiting for the answer
    CMD_STATUS_PAGING = 3,     // answered in part; more answers follow
    CMD_STATUS_FINISHED = 4,   // its last answer was handled
    CMD_STATUS_STOPPED = 5,    // withdrawn
    CMD_STATUS_TIMED_OUT = 6,  // no answer came in time
    CMD_STATUS_NOT_SENT = 7,   // the link did not take it
    CMD_STATUS_LINK_LOST = 8,  // the link it waited on closed before the answer came
};

// Why a command left the manager.
enum ECmdEnd : int {
    CMD_END_ANSWERED = 0,
    CMD_END_STOPPED = 1,
    CMD_END_TIMED_OUT = 2,
    CMD_END_LINK_LOST = 3,  // the link it waited on closed
};

// Text of the default time-out notice.
inline constexpr const char kCommandTimeoutText[] = "请求超时";
// The notice of a command whose link closed: this text, a space and the link's name
// ("连接已断开 认证服务器").
inline constexpr const char kLinkLostText[] = "连接已断开";

class ICommand;

// Told when a command it owns leaves the manager (the parallel runners own the commands they send).
class ICommandOwner {
public:
    virtual ~ICommandOwner();
    virtual void OnCommandEnded(ICommand* command, ECmdEnd how) = 0;
};

class ICommand : public qvEngine::RefObj, public qvEngine::ISubject {
public:
    // flag: 1 for every command of the system; kept for GetCmdFlag.
    explicit ICommand(int flag = 1);
    ~ICommand() override;
    ICommand(const ICommand&) = delete;
    ICommand& operator=(const ICommand&) = delete;

    // Handles one answer: 2 when the command is finished, 1 when more answers belong to it.
    virtual int ProcessFeedback(Json::Value& answer) = 0;
    // Offered first the UTF-8 text of an answer that names this command in element 1: handles it
    // without a parse and returns 1 or 2 as ProcessFeedback, or returns 0, changing nothing, to
    // have it parsed and handed to ProcessFeedback. It may take only a text that is valid JSON,
    // read as ProcessFeedback would read the parsed answer. Default: 0.
    virtual int ProcessFeedbackText(std::string_view text);
    // Writes the request (SetRequest).
    virtual void BuildRequest() = 0;
    virtual std::string GetDescription() = 0;
    // Sends the request over the link of the route pair, in the wire coding.
    virtual ECMDRetCode SendOut();
    // The route pair: the frame's message type and the link (ECmdLink). Default: trade link.
    virtual void GetCmdPath(unsigned& msgType, unsigned& link);
    virtual int GetCmdStatus();
    // Writes the standard header [investor id, session id, session key].
    virtual void Serialize(Json::Value& header);
    // Called when the command ends without its answer: how is CMD_END_TIMED_OUT (text
    // kCommandTimeoutText) or CMD_END_LINK_LOST (text kLinkLostText and the link's name). Tells
    // IFeedbackObserver observers a plain FeedbackParam {code, 1, text} and IBasicFeedbackObserver
    // observers an SBasicFeedback with the same values. Commands whose observers expect other
    // records override it.
    virtual void OnNoAnswer(ECmdEnd how, const std::string& text);

    RawPtr<TDGUID> GetGUID() const { return guid_.get(); }
    uint64_t GetId() const { return guid_->Value(); }
    std::string GetIdText() const { return guid_->ToString(); }
    int GetCmdFlag() const { return flag_; }
    // The code of the request (element 0 when it is an integer), 0 before a request exists.
    int GetCmdCode() const { return code_; }
    // The NUL-terminated request text (UTF-8) and its length without the NUL.
    const char* GetRequest() const { return request_.c_str(); }
    int GetRequestLength() const { return static_cast<int>(request_.size()); }
    // Whether element 1 of the request is this command's identifier: answers of a request without
    // it are matched to the oldest such command of the link.
    bool SentIdentifier() const { return sent_identifier_; }

    // Hands out market request numbers; CMarketCmd takes the value and increments it.
    static int64_t market_req_id;

protected:
    // [code, identifier, header, body] with the standard header.
    Json::Value StandardRequest(int code, const Json::Value& body);
    // Stores the request as compact text with sorted members.
    void SetRequest(const Json::Value& request);
    // Stores a request written by the command itself.
    void SetRequestText(const std::string& text);
    // A request written straight as text, without a Json::Value: StandardRequestHead appends
    // "[code,identifier,header," with the standard header (what SetRequest would store of
    // StandardRequest up to the body; a command that overrides Serialize writes its own), the
    // command appends its body's text and "]", and SetWrittenRequest stores it, not read back.
    void StandardRequestHead(int code, std::string& text);
    void SetWrittenRequest(std::string text, int code);

private:
    friend class CommandMgr;
    friend class CParallelCommand;
    friend class CParallelCommunicate;

    void NoteRequest(const Json::Value& request);

    qvEngine::RefPtr<TDGUID> guid_;
    std::string request_;
    int flag_;
    int code_ = 0;
    bool sent_identifier_ = false;
    ECmdStatus status_ = CMD_STATUS_CREATED;
    ICommandOwner* owner_ = nullptr;
};

}  // namespace hostLib
