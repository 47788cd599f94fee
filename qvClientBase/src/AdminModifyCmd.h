// The password change (2048) over the command layer's default route (the trade link).
//
//   request  [2048, GUID, header, [investor id, first, second]]
//   answer   R = [10000, [new password]] changed; [10001, text] refused
//
// A passed answer makes the new password the one later authentications use (the network node's
// session facts). The request and the answer carry passwords: neither is ever logged.
#pragma once

#include <string>

#include "hostLib/Command.h"

namespace qvEngine {

class CAdminModifyCmd : public hostLib::ICommand {
public:
    static constexpr int CMD_ADMIN_MODIFY = 2048;

    CAdminModifyCmd();
    ~CAdminModifyCmd() override;

    // Tells the IAdminModify observers; always 2.
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override;
    // No answer came (time-out, or the link closed): the observers hear a failure saying why.
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

    std::string First;
    std::string Second;

private:
    void Tell(bool ok, const std::string& text);
};

}  // namespace qvEngine
