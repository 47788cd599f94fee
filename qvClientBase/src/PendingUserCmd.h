// The registration of a new user (1004) over the authentication link.
//
// The command is a user of the authentication link from its construction to its destruction, so
// the link opens for it and closes after the last such command. Its request carries personal data:
// it is never logged.
//
//   request  [1004, GUID, [], {"address", "city", "description", "email", "gender", "id_card",
//                              "mobile", "name", "phone", "province", "qq"}]   (no header)
//   answer   R = [10000, text] registered; [10001, text] or [10001] refused ("注册失败")
#pragma once

#include <string>

#include "hostLib/Command.h"
#include "qvEngine/PnPNetUser.h"
#include "qvEngine/session/PendingUser.h"

namespace qvEngine {

class CPendingUserCmd : public hostLib::ICommand, public IPnPNetUser {
public:
    static constexpr int CMD_PENDING_USER = 1004;
    // Route pair: the frame's message type and the authentication link.
    static constexpr unsigned kMsgType = 105;

    explicit CPendingUserCmd(SPendingUserInfo* info);
    ~CPendingUserCmd() override;

    // Tells the IUserDetailObserver observers "ok" or "failed" with the server's text; 2. An
    // answer with another status reaches nobody (logged); 0.
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override;
    void GetCmdPath(unsigned& msgType, unsigned& link) override;
    // No answer came (time-out, or the link closed): the observers hear "failed" saying why.
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

private:
    void Tell(const std::string& result, const std::string& text);

    RefPtr<SPendingUserInfo> info_;
};

}  // namespace qvEngine
