// What the real-time market links put on the wire and read back from it.
//
// TCP, client to server: one broker frame per request (message type = the request's wire code,
// flags 0); payload = the JSON text [identifier, S, codes] with its closing line feed turned into
// a zero byte, then one more zero byte. Server to client: frames of type 103 carry one binary
// quote packet; any other type carries the JSON answer [identifier, [status, reason]].
//
// UDP, client to server, one datagram per sending:
//   offset  width             field
//   0       u32               0
//   4       u16 little-endian wire code
//   6       u16               0
//   8       u32 little-endian sequence number
//   12      text              JSON text, its line feed, one zero byte
// The text is [S, codes] for SUB and UNSUB and [S] for every other request (the acknowledgement,
// code 8, included). Server to client: an acknowledgement is exactly 12 bytes (u32 0, u16 8, the
// sequence number at 8); a quote is u32 DataLen, u16 103, two bytes, then DataLen bytes of packet
// (the datagram is exactly DataLen + 8 bytes); anything else means nothing.
//
// S is [SessionId, InvestorId, SessionKey] of the session record as it is when the request is
// built. JSON texts go out in the broker links' wire encoding.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qvEngine/MandatoryInfo.h"
#include "qvEngine/RealMarketCmd.h"

namespace qvNet {

// Wire codes of the real-time requests.
enum ERealMarketWire : int {
    RMW_UDP_CLOSE = 5,
    RMW_UDP_CONNECT = 6,
    RMW_UDP_PING = 7,
    RMW_UDP_ACK = 8,
    RMW_TCP_CONNECT = 9,
    RMW_TCP_PING = 10,
    RMW_QUOTES = 103,
    RMW_SUB = 110,
    RMW_UNSUB = 111,
    RMW_SUB_MIN = 112,
    RMW_UNSUB_MIN = 113,
};

constexpr int kRealMarketSuccess = 10000;
constexpr size_t kUdpHeaderSize = 12;

// Largest datagram a UDP request list is cut down to: it passes every path MTU and the relay of a
// SOCKS5 proxy. A request without codes that is longer still (a very long session key) goes out
// whole.
constexpr size_t kMaxRealMarketDatagram = 512;

// The JSON text of value with its line feed, in the wire encoding (as it is when it does not
// convert).
std::string WireJsonLine(const Json::Value& value);

// [SessionId, InvestorId, SessionKey].
Json::Value SessionArray(const SMandatoryInfo& info);

// The TCP payload of a request with these codes (empty for requests without); *seq receives the
// identifier's text.
std::string BuildTcpRequestPayload(const SMandatoryInfo& info,
                                   const RealMarketCodes& codes,
                                   std::string* seq);

// A UDP datagram; codes are written ([S, codes]) only for SUB and UNSUB.
std::string BuildUdpDatagram(int code,
                             uint32_t seq,
                             const SMandatoryInfo& info,
                             const RealMarketCodes& codes);

// The codes of a SUB or UNSUB cut into lists whose datagrams stay within maxDatagram bytes (one
// list per code at least; an empty list stays one empty list).
std::vector<RealMarketCodes> SplitForDatagram(int code,
                                              const RealMarketCodes& codes,
                                              const SMandatoryInfo& info,
                                              size_t maxDatagram = kMaxRealMarketDatagram);

struct SUdpIncoming {
    enum EKind { kOther, kAck, kQuote } Kind = kOther;
    uint32_t Seq = 0;              // kAck
    const char* Packet = nullptr;  // kQuote
    int Length = 0;                // kQuote
};
SUdpIncoming ReadUdpDatagram(const char* data, int length);

// An answer [identifier, [status, reason]] of the TCP link. Parsed is false for a payload that is
// no JSON array; Status is -1 when it is missing.
struct STcpAnswer {
    bool Parsed = false;
    std::string Seq;
    int Status = -1;
    bool HasReason = false;
    std::string Reason;  // UTF-8
};
STcpAnswer ReadTcpAnswer(const char* payload, size_t length);

// The codes for a log line, each followed by one blank.
std::string CodesForLog(const RealMarketCodes& codes);

}  // namespace qvNet
