#include "hostLib/CommandLinks.h"

#include <climits>
#include <map>
#include <utility>

#include "hostLib/CommandMgr.h"

namespace hostLib {

namespace {

std::map<unsigned, LinkSender>& Senders() {
    static std::map<unsigned, LinkSender> senders;
    return senders;
}

HeaderSource& Header() {
    static HeaderSource source;
    return source;
}

unsigned& Delivering() {
    static unsigned link = 0;
    return link;
}

std::string& Coding() {
    static std::string coding = "GBK";
    return coding;
}

}  // namespace

void SetLinkSender(unsigned link, LinkSender sender) {
    if (sender) {
        Senders()[link] = std::move(sender);
    } else {
        Senders().erase(link);
    }
}

int SendOnLink(unsigned link, const std::string& payload, unsigned msgType) {
    auto it = Senders().find(link);
    if (it == Senders().end() || payload.size() > static_cast<size_t>(INT_MAX)) {
        return -110;
    }
    // A copy: the sender may replace itself while it runs.
    LinkSender sender = it->second;
    return sender(payload.data(), static_cast<int>(payload.size()), static_cast<int>(msgType));
}

unsigned DeliverLinkPayload(unsigned link, NetDataCallback onData, QVBuffer payload) {
    if (onData == nullptr) {
        return 0;
    }
    // Restored afterwards: a handler that runs a nested loop may deliver another link's payload.
    struct SRestore {
        unsigned outer;
        ~SRestore() { Delivering() = outer; }
    } restore{std::exchange(Delivering(), link)};
    return onData(payload);
}

unsigned DeliveringLink() {
    return Delivering();
}

void ReportLinkClosed(unsigned link, const std::string& linkName) {
    if (CommandMgr* mgr = CommandMgr::Instance()) {
        mgr->EndCommandsOfLink(link, linkName);
    }
}

void SetHeaderSource(HeaderSource source) {
    Header() = std::move(source);
}

SCmdHeader CurrentHeader() {
    return Header() ? Header()() : SCmdHeader{};
}

void SetWireEncoding(const std::string& coding) {
    Coding() = coding.empty() ? "GBK" : coding;
}

std::string WireEncoding() {
    return Coding();
}

}  // namespace hostLib
