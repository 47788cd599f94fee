// A command that needs a link the node opens on demand: it is a user of that link (CLinkUse) and
// leaves it as soon as it can no longer hear from it — not sent, answered or ended unanswered.
// Derived commands leave in their answer handler themselves, before or after handling the answer.
#pragma once

#include <string>

#include "hostLib/Command.h"
#include "links/LinkUse.h"
#include "qvEngine/PnPNetUser.h"

namespace market {

class CLinkUserCmd : public hostLib::ICommand, public IPnPNetUser {
public:
    enum EJoin {
        kJoinNow,     // a user of the link from construction
        kJoinOnSend,  // a user from sending
    };

    // Joins the link (if not yet) and sends; leaves it again when not sent.
    ECMDRetCode SendOut() override;
    // Leaves the link, then ends as every command does.
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

protected:
    CLinkUserCmd(CLinkUse::ELink link, EJoin join);

    CLinkUse link_;
};

}  // namespace market
