// SOCKS5 (RFC 1928) with user and password (RFC 1929): the messages this side sends, the replies
// it reads, the UDP relay header, and the negotiation that the TCP socket and the UDP control
// connection share.
//
// Replies are read by their length, whatever pieces the proxy's bytes arrive in: a reply split
// across reads waits for its rest, and bytes that follow a reply stay for whoever reads next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace socks {

constexpr uint8_t kVersion = 5;
constexpr uint8_t kAuthVersion = 1;
constexpr uint8_t kMethodNone = 0;
constexpr uint8_t kMethodUserPassword = 2;
constexpr uint8_t kCommandConnect = 1;
constexpr uint8_t kCommandUdpAssociate = 3;
constexpr uint8_t kAddressIPv4 = 1;
constexpr uint8_t kAddressName = 3;
constexpr uint8_t kAddressIPv6 = 4;
// Reply codes this side gives itself when a reply cannot be used.
constexpr uint8_t kReplyHostUnreachable = 4;
constexpr uint8_t kReplyAddressTypeNotSupported = 8;

// A user or password longer than this cannot be sent: its length travels in one byte.
constexpr size_t kMaxCredentialBytes = 255;
// Size of the UDP relay header this side writes (IPv4 destination).
constexpr size_t kUdpHeaderBytes = 10;

// The stages the owners hear of (OnSocksEvent, OnSocksStage): 0 connecting through the proxy,
// 1 greeting, 2 authentication, 3 CONNECT or UDP ASSOCIATE request.
enum ESocksStage {
    SOCKS_STAGE_NONE = 0,
    SOCKS_STAGE_GREETING = 1,
    SOCKS_STAGE_AUTH = 2,
    SOCKS_STAGE_REQUEST = 3,
};

// An address with port as the proxy writes it (ATYP, ADDR, PORT).
struct SSocksAddress {
    uint8_t Type = 0;
    uint32_t IPv4 = 0;  // network order (type 1)
    uint8_t IPv6[16] = {};
    std::string Name;   // type 3
    uint16_t Port = 0;  // network order
};

// The IPv4 address an address stands for: type 1; an IPv4-mapped IPv6 address; the unspecified
// IPv6 address (as 0); a name that is a dotted IPv4 address. False otherwise.
bool AddressAsIPv4(const SSocksAddress& address, uint32_t* ipv4);

enum class EParse { NeedMore, Complete, Malformed };

// A reply to CONNECT or UDP ASSOCIATE at the start of data: VER REP RSV ATYP ADDR PORT. On
// Complete, version, code and bound address are filled and *length is the reply's size.
EParse ParseRequestReply(const uint8_t* data,
                         size_t size,
                         uint8_t* version,
                         uint8_t* code,
                         SSocksAddress* bound,
                         size_t* length);

// The header of a datagram from the relay: RSV RSV FRAG ATYP ADDR PORT. False when data is too
// short or names an unknown address type; else the fragment, source and header size are filled.
struct SUdpRelayHeader {
    uint8_t Fragment = 0;
    SSocksAddress Source;
    size_t Length = 0;
};
bool ParseUdpRelayHeader(const uint8_t* data, size_t size, SUdpRelayHeader* header);

// Messages, as sent.
std::string BuildGreeting(const std::string& user, const std::string& password);
// False when a value is empty or longer than kMaxCredentialBytes.
bool BuildUserPasswordRequest(const std::string& user,
                              const std::string& password,
                              std::string* request);
std::string BuildConnectRequest(uint32_t ipv4, uint16_t port);  // both in network order
std::string BuildAssociateRequest(uint16_t port);               // network order
// Writes the 10-byte relay header for an IPv4 destination (network order) into out.
void WriteUdpRelayHeader(uint32_t ipv4, uint16_t port, uint8_t* out);

// One proxy negotiation: greeting, optional authentication, then one request. The owner sends
// what Next() asks it to and feeds every byte the proxy sends.
class CSocksNegotiation {
public:
    struct SStep {
        enum EKind {
            NeedMore,  // wait for more bytes
            Send,      // send Bytes, then call Next() again
            Done,      // the request was granted: Bound() and TakeRemainder() are ready
            // The proxy refused or broke the protocol at Stage. Code: the proxy's answer (the
            // method it chose at the greeting, the status of the authentication, the reply code
            // of the request), 0 when it gave none (not SOCKS5, or nothing could be sent).
            Failed,
        };
        EKind Kind = NeedMore;
        std::string Bytes;
        int Stage = 0;
        int Code = 0;
    };

    // Starts a negotiation (forgetting any earlier one); returns the greeting to send.
    std::string Start(const std::string& user, const std::string& password, std::string request);
    void Feed(const char* data, size_t size);
    SStep Next();
    // Forgets everything; Stage() becomes 0.
    void Reset();

    // The stage whose reply is awaited; 0 before Start and after Done.
    int Stage() const { return stage_; }
    bool Active() const { return stage_ != SOCKS_STAGE_NONE && !failed_; }
    const SSocksAddress& Bound() const { return bound_; }
    // The bytes that came after the request's reply.
    std::string TakeRemainder();

private:
    SStep Fail(int stage, int code);
    SStep SendRequest();

    int stage_ = SOCKS_STAGE_NONE;
    bool failed_ = false;
    bool offeredAuth_ = false;
    std::string user_;
    std::string password_;
    std::string request_;
    std::string received_;
    SSocksAddress bound_;
};

}  // namespace socks
