#include "commands/LinkUserCmd.h"

namespace market {

CLinkUserCmd::CLinkUserCmd(CLinkUse::ELink link, EJoin join) : ICommand(1), link_(*this, link) {
    if (join == kJoinNow) {
        link_.Join();
    }
}

ECMDRetCode CLinkUserCmd::SendOut() {
    link_.Join();
    const ECMDRetCode sent = ICommand::SendOut();
    if (sent != CMD_RET_SENT) {
        // Not sent: the answer cannot come, so nothing keeps the link open for it.
        link_.Leave();
    }
    return sent;
}

void CLinkUserCmd::OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) {
    link_.Leave();
    ICommand::OnNoAnswer(how, text);
}

}  // namespace market
