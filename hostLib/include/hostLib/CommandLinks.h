// How commands reach the broker's links and what the command layer learns of them. The network
// node installs one sender per link and the source of the request header (the session facts it
// keeps), hands every received payload over through DeliverLinkPayload and reports every close of a
// link with ReportLinkClosed; the command layer only calls the senders.
#pragma once

#include <functional>
#include <string>

#include "qvEngine/session/CommandTypes.h"

namespace hostLib {

// The links, as the second value of a command's route pair.
enum ECmdLink : unsigned {
    CMD_LINK_TRADE = 1,
    CMD_LINK_AUTH = 2,
    CMD_LINK_MARKET = 3,
    CMD_LINK_MARKET_DOWN = 4,
    CMD_LINK_QUERY = 5,
    CMD_LINK_MARKET_AUTH = 6,
};

// The frame message type of hostLib's own route (trade link).
inline constexpr unsigned kDefaultMsgType = 101;

// Frames one payload as a message of msgType on a link: 1 when sent, anything else when not.
using LinkSender = std::function<int(const char* data, int length, int msgType)>;

// Installs the sender of a link; an empty one removes it. Without a sender nothing is sent.
void SetLinkSender(unsigned link, LinkSender sender);
// Sends through the link's sender: its result, or -110 when the link has none.
int SendOnLink(unsigned link, const std::string& payload, unsigned msgType);

// Calls onData (a link's data callback, one of CommandMgr's entry points) with a payload that came
// in on link, and returns its result. While it runs, DeliveringLink() is link, so that the command
// manager hands an answer carrying an identifier only to a command waiting on that same link.
unsigned DeliverLinkPayload(unsigned link, NetDataCallback onData, QVBuffer payload);
// The link whose payload is being delivered; 0 outside DeliverLinkPayload (the entry point's links
// then stand for it).
unsigned DeliveringLink();

// The link closed (by the peer, a failure or its owner). The commands waiting on it for an answer
// end at once as failures: OnNoAnswer(CMD_END_LINK_LOST, kLinkLostText + " " + linkName).
void ReportLinkClosed(unsigned link, const std::string& linkName);

// The standard request header: [investor id, session id, session key].
struct SCmdHeader {
    int InvestorId = 0;
    int SessionId = 0;
    std::string SessionKey;
};
using HeaderSource = std::function<SCmdHeader()>;
// Installs the source of the header; without one the header is [0, 0, ""].
void SetHeaderSource(HeaderSource source);
SCmdHeader CurrentHeader();

// The coding of the JSON payloads on the broker links ("GBK" unless the deployment says otherwise).
void SetWireEncoding(const std::string& coding);
std::string WireEncoding();

}  // namespace hostLib
