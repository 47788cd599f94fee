// The authentication command: 1001 (log-in) and 11 (session check) over the authentication link.
//
// The command is a user of the authentication link from its construction to its destruction, so
// the link opens for it and closes after the last such command. Its request carries the password:
// it is never logged.
#pragma once

#include <string>

#include "hostLib/Command.h"
#include "qvEngine/PnPNetUser.h"
#include "qvEngine/session/AuthenInput.h"

namespace hostLib {

class CAuthenCmd : public ICommand, public IPnPNetUser {
public:
    enum EKind : int {
        KIND_AUTHEN = 1,         // code 1001
        KIND_SESSION_CHECK = 2,  // code 11
    };
    static constexpr int CMD_AUTHEN = 1001;
    static constexpr int CMD_SESSION_CHECK = 11;
    // Route pair: the frame's message type and the authentication link.
    static constexpr unsigned kMsgType = 105;

    CAuthenCmd();
    ~CAuthenCmd() override;

    // Applies the answer to the network node's facts, server lists and the server clock, then
    // tells the IAuthenObserver observers. Always 2: the command is finished.
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override;
    void GetCmdPath(unsigned& msgType, unsigned& link) override;
    // No answer came (time-out, or the authentication link closed): the observers hear of a
    // failed authentication whose text says why.
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

    // Tells the observers of a failure that no answer carried.
    void NotifyFailure(const std::string& text);

    qvEngine::SAuthenInput Input;
    int Kind = KIND_AUTHEN;
};

}  // namespace hostLib
