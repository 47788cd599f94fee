// Base of every request to the administration server. A subclass's constructor sets "requestCode"
// and its fixed keys in the request object; the node operation adds the caller's values, attaches
// the observer and sends. The socket that carries the request hands it the answer body once the
// whole response has arrived; only an answer that parses whole reaches ProcessFeedback.
//
// Request objects are counted: the node operation holds one reference while it builds and sends,
// the socket that carries the request another until it is given its next request or is deleted.
// Observers are held weakly. Main thread only.
#pragma once

#include <json/value.h>

#include <string>

#include "HubRequest.h"
#include "qvEngine/Observer.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/session/FeedbackParam.h"

class IHttpCommand : public qvEngine::RefObj, public qvEngine::ISubject {
public:
    IHttpCommand() = default;
    ~IHttpCommand() override;
    IHttpCommand(const IHttpCommand&) = delete;
    IHttpCommand& operator=(const IHttpCommand&) = delete;

    enum class EParse {
        kOk,
        kUnread,        // no whole JSON array: dropped with a log line, nobody told
        kOtherRequest,  // element 0 is not this request's code: dropped with a log line
    };

    // Hands the answer body (the URL-encoded JSON text) to ProcessFeedback once it parses whole
    // and its element 0 echoes this request's code.
    virtual EParse ParseResponse(const char* text, int length);
    // The request text for host (HubRequest); anything but kOk sends nothing.
    virtual HubRequest::EBuild BuildRequest(const std::string& host, std::string* text);
    virtual void ProcessFeedback(Json::Value& answer) = 0;

    // The request object: "requestCode" and the keys the request sends.
    Json::Value& Request() { return request_; }
    const Json::Value& Request() const { return request_; }
    // The request's code (0 while none is set), for the log.
    int RequestCode() const;

protected:
    // Tells every live IFeedbackObserver of this request.
    void NotifyFeedback(FeedbackParam* result);

private:
    Json::Value request_{Json::objectValue};
};

// The answer handling most requests share: result code 10001 with a text in element 2 sets the
// result's error flag and text and tells the observers; 10000 clears the error flag, lets the
// subclass fill the result from the answer (FillResult) and tells them; anything else tells
// nobody.
class CStandardHttpCommand : public IHttpCommand {
public:
    static constexpr int kSuccess = 10000;
    static constexpr int kFailure = 10001;

    // result: the record the observers receive; its code is the request code.
    CStandardHttpCommand(int requestCode, FeedbackParam* result);
    ~CStandardHttpCommand() override;

    void ProcessFeedback(Json::Value& answer) override;

    FeedbackParam* Result() const { return result_.get(); }

protected:
    // Fills the result from a success answer; false tells nobody. Default: nothing to fill.
    virtual bool FillResult(const Json::Value& answer);

private:
    qvEngine::RefPtr<FeedbackParam> result_;
};
