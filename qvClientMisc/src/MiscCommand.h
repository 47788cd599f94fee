// The base of the client-misc node's server commands, all on the command layer's default route
// (the trade link).
//
//   request  [code, GUID, header, body]   (body from the command; H0 is the header's element 0)
//   answer   R = [10000, data] passed; [10001, text] failed
//
// Every answer, and the time-out, reaches each IFeedbackObserver as the command's result record:
// Error 0 and an empty text when it passed, else Error 1 and the server's text. A passed answer
// whose data cannot be read is a failure with a text of the client's own and changes nothing.
#pragma once

#include <json/value.h>

#include <string>

#include "hostLib/Command.h"
#include "qvEngine/nodes/qvClientMisc.h"
#include "qvEngine/session/FeedbackParam.h"

namespace clientmisc {

inline constexpr int CMD_RESULT_SUCCESS = 10000;
// Our own text for a passed answer whose data cannot be read.
inline constexpr const char kUnreadableText[] = "服务器的应答无效";

class CMiscCommand : public hostLib::ICommand {
public:
    explicit CMiscCommand(int code);
    ~CMiscCommand() override;

    // Always 2: one answer finishes the command.
    int ProcessFeedback(Json::Value& answer) final;
    void BuildRequest() final;
    // No answer came (time-out, or the link closed): the observers get this command's own result
    // record with Error 1 and the reason.
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) final;

    // The registered client-misc node, or null.
    static qvClientMisc* Node();

protected:
    // The request's body; h0 is element 0 of the header.
    virtual Json::Value Body(const Json::Value& h0) = 0;
    // A fresh result record of this command.
    virtual qvEngine::RefPtr<FeedbackParam> NewResult();
    // Applies the data of a passed answer; false when it cannot be read (nothing is changed).
    virtual bool Apply(const Json::Value& data, FeedbackParam* result) = 0;

private:
    void Tell(FeedbackParam* result);

    const int code_;
};

}  // namespace clientmisc
