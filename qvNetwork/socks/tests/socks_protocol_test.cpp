// SOCKS5 messages and the negotiation, fed with the proxy's bytes in every possible split.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "socks/SocksProtocol.h"

using socks::CSocksNegotiation;

namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

uint32_t IPv4(const char* text) {
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    return address.s_addr;
}

TEST(SocksMessagesTest, AreWrittenAsTheProtocolSays) {
    EXPECT_EQ(socks::BuildGreeting("", ""), Bytes({5, 1, 0}));
    EXPECT_EQ(socks::BuildGreeting("user", ""), Bytes({5, 1, 0}));
    EXPECT_EQ(socks::BuildGreeting("user", "pw"), Bytes({5, 1, 2}));

    std::string request;
    ASSERT_TRUE(socks::BuildUserPasswordRequest("ab", "xyz", &request));
    EXPECT_EQ(request, Bytes({1, 2, 'a', 'b', 3, 'x', 'y', 'z'}));

    EXPECT_EQ(socks::BuildConnectRequest(IPv4("10.1.2.3"), htons(0x1234)),
              Bytes({5, 1, 0, 1, 10, 1, 2, 3, 0x12, 0x34}));
    EXPECT_EQ(socks::BuildAssociateRequest(htons(7)), Bytes({5, 3, 0, 1, 0, 0, 0, 0, 0, 7}));

    uint8_t header[socks::kUdpHeaderBytes];
    socks::WriteUdpRelayHeader(IPv4("127.0.0.1"), htons(80), header);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header), sizeof(header)),
              Bytes({0, 0, 0, 1, 127, 0, 0, 1, 0, 80}));
}

TEST(SocksMessagesTest, CredentialsMustFitTheirLengthByte) {
    std::string request;
    const std::string longest(255, 'u');
    EXPECT_TRUE(socks::BuildUserPasswordRequest(longest, longest, &request));
    EXPECT_EQ(request.size(), 1u + 1 + 255 + 1 + 255);
    const std::string too_long(256, 'u');
    EXPECT_FALSE(socks::BuildUserPasswordRequest(too_long, "pw", &request));
    EXPECT_FALSE(socks::BuildUserPasswordRequest("user", too_long, &request));
    EXPECT_FALSE(socks::BuildUserPasswordRequest("", "pw", &request));
}

// What one negotiation did: the messages it sent and how it ended.
struct SOutcome {
    std::vector<std::string> Sent;
    CSocksNegotiation::SStep::EKind End = CSocksNegotiation::SStep::NeedMore;
    int Stage = 0;
    int Code = 0;
    std::string Remainder;
    socks::SSocksAddress Bound;
};

// Runs a negotiation on the proxy's bytes, given in pieces that end at the offsets in cuts.
SOutcome Negotiate(const std::string& user,
                   const std::string& password,
                   const std::string& proxyBytes,
                   const std::vector<size_t>& cuts) {
    CSocksNegotiation negotiation;
    SOutcome outcome;
    outcome.Sent.push_back(
        negotiation.Start(user, password, socks::BuildConnectRequest(IPv4("1.2.3.4"), htons(99))));
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(proxyBytes.size());
    for (size_t end : ends) {
        negotiation.Feed(proxyBytes.data() + from, end - from);
        from = end;
        for (;;) {
            CSocksNegotiation::SStep step = negotiation.Next();
            if (step.Kind == CSocksNegotiation::SStep::Send) {
                outcome.Sent.push_back(step.Bytes);
                continue;
            }
            if (step.Kind != CSocksNegotiation::SStep::NeedMore) {
                outcome.End = step.Kind;
                outcome.Stage = step.Stage;
                outcome.Code = step.Code;
                if (step.Kind == CSocksNegotiation::SStep::Done) {
                    outcome.Bound = negotiation.Bound();
                }
            }
            break;
        }
        if (outcome.End != CSocksNegotiation::SStep::NeedMore) {
            // What still arrives belongs to the link, after the reply's own bytes.
            outcome.Remainder = negotiation.TakeRemainder() + proxyBytes.substr(from);
            break;
        }
    }
    return outcome;
}

struct SNegotiationCase {
    const char* Name;
    std::string User;
    std::string Password;
    std::string ProxyBytes;
    int SentMessages;  // greeting included
    CSocksNegotiation::SStep::EKind End;
    int Stage;
    int Code;
    std::string Remainder;  // for Done
};

const std::string kGreeting = Bytes({5, 0});
const std::string kAuthGreeting = Bytes({5, 2});
const std::string kAuthOk = Bytes({1, 0});
const std::string kGranted = Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90});
const std::string kLongName(300, 'n');

std::vector<SNegotiationCase> Cases() {
    using K = CSocksNegotiation::SStep;
    return {
        {"no authentication, data behind the reply", "", "", kGreeting + kGranted + "EXTRA", 2,
         K::Done, 0, 0, "EXTRA"},
        {"user and password", "alice", "secret", kAuthGreeting + kAuthOk + kGranted, 3, K::Done, 0,
         0, ""},
        {"offered but not asked for", "alice", "secret", kGreeting + kGranted + "x", 2, K::Done, 0,
         0, "x"},
        {"name in the reply", "", "",
         kGreeting + Bytes({5, 0, 0, 3, 9}) + "localhost" + Bytes({0, 80}) + "tail", 2, K::Done, 0,
         0, "tail"},
        {"IPv6 in the reply", "", "",
         kGreeting +
             Bytes({5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1, 0, 80}) +
             "z",
         2, K::Done, 0, 0, "z"},
        {"no acceptable method", "", "", Bytes({5, 0xFF}), 1, K::Failed, 1, 0xFF, ""},
        {"not SOCKS5", "", "", Bytes({4, 0}), 1, K::Failed, 1, 0, ""},
        {"authentication never offered", "", "", kAuthGreeting, 1, K::Failed, 1, 2, ""},
        {"authentication refused", "alice", "wrong", kAuthGreeting + Bytes({1, 1}), 2, K::Failed, 2,
         1, ""},
        {"authentication refused with status 0x10", "alice", "wrong",
         kAuthGreeting + Bytes({1, 0x10}), 2, K::Failed, 2, 0x10, ""},
        {"authentication answered in the wrong version", "alice", "secret",
         kAuthGreeting + Bytes({5, 0}), 2, K::Failed, 2, 0, ""},
        {"user too long to send", kLongName, "secret", kAuthGreeting, 1, K::Failed, 2, 0, ""},
        {"password too long to send", "alice", kLongName, kAuthGreeting, 1, K::Failed, 2, 0, ""},
        {"connection refused", "", "", kGreeting + Bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0}), 2,
         K::Failed, 3, 5, ""},
        {"unknown address type", "", "", kGreeting + Bytes({5, 0, 0, 7, 1, 2, 3, 4, 0, 0}), 2,
         K::Failed, 3, socks::kReplyAddressTypeNotSupported, ""},
    };
}

TEST(SocksNegotiationTest, EndsTheSameWayWhereverTheRepliesAreCut) {
    for (const SNegotiationCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const SOutcome whole = Negotiate(c.User, c.Password, c.ProxyBytes, {});
        EXPECT_EQ(static_cast<int>(whole.Sent.size()), c.SentMessages);
        EXPECT_EQ(whole.End, c.End);
        EXPECT_EQ(whole.Stage, c.Stage);
        EXPECT_EQ(whole.Code, c.Code);
        if (c.End == CSocksNegotiation::SStep::Done) {
            EXPECT_EQ(whole.Remainder, c.Remainder);
        }
        // Cut once at every offset, and into single bytes.
        std::vector<std::vector<size_t>> splits;
        std::vector<size_t> every_byte;
        for (size_t k = 1; k < c.ProxyBytes.size(); ++k) {
            splits.push_back({k});
            every_byte.push_back(k);
        }
        splits.push_back(every_byte);
        for (const std::vector<size_t>& cuts : splits) {
            const SOutcome split = Negotiate(c.User, c.Password, c.ProxyBytes, cuts);
            EXPECT_EQ(split.Sent, whole.Sent) << "cut at " << cuts.front();
            EXPECT_EQ(split.End, whole.End) << "cut at " << cuts.front();
            EXPECT_EQ(split.Code, whole.Code) << "cut at " << cuts.front();
            if (c.End == CSocksNegotiation::SStep::Done) {
                EXPECT_EQ(split.Remainder, c.Remainder) << "cut at " << cuts.front();
            }
        }
    }
}

TEST(SocksNegotiationTest, SendsTheCredentialsAndTheRequestInOrder) {
    const SOutcome outcome = Negotiate("alice", "secret", kAuthGreeting + kAuthOk + kGranted, {});
    ASSERT_EQ(outcome.Sent.size(), 3u);
    EXPECT_EQ(outcome.Sent[0], Bytes({5, 1, 2}));
    EXPECT_EQ(outcome.Sent[1], Bytes({1, 5}) + "alice" + Bytes({6}) + "secret");
    EXPECT_EQ(outcome.Sent[2], socks::BuildConnectRequest(IPv4("1.2.3.4"), htons(99)));
    EXPECT_EQ(outcome.Bound.Type, socks::kAddressIPv4);
    EXPECT_EQ(outcome.Bound.IPv4, IPv4("127.0.0.1"));
    EXPECT_EQ(ntohs(outcome.Bound.Port), 0x1F90);
}

TEST(SocksNegotiationTest, IgnoresBytesOnceOverOrBeforeStart) {
    CSocksNegotiation negotiation;
    negotiation.Feed("\x05\x00", 2);
    EXPECT_EQ(negotiation.Next().Kind, CSocksNegotiation::SStep::NeedMore);
    EXPECT_EQ(negotiation.Stage(), 0);
    negotiation.Start("", "", "REQ");
    negotiation.Feed("\x05\xFF", 2);
    EXPECT_EQ(negotiation.Next().Kind, CSocksNegotiation::SStep::Failed);
    negotiation.Feed("\x05\x00", 2);
    EXPECT_EQ(negotiation.Next().Kind, CSocksNegotiation::SStep::NeedMore);
}

TEST(SocksAddressTest, RelayHeadersAndAddressesAreReadByTheirType) {
    struct SCase {
        std::string Datagram;
        bool Parsed;
        size_t Length;
        uint8_t Fragment;
        bool HasIPv4;
        uint32_t Address;
    };
    const SCase cases[] = {
        {Bytes({0, 0, 0, 1, 127, 0, 0, 1, 0, 80}) + "data", true, 10, 0, true, IPv4("127.0.0.1")},
        {Bytes({0, 0, 2, 1, 127, 0, 0, 1, 0, 80}), true, 10, 2, true, IPv4("127.0.0.1")},
        {Bytes({0, 0, 0, 3, 7}) + "1.2.3.4" + Bytes({0, 80}), true, 14, 0, true, IPv4("1.2.3.4")},
        {Bytes({0, 0, 0, 3, 9}) + "localhost" + Bytes({0, 80}), true, 16, 0, false, 0},
        {Bytes({0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 10, 0, 0, 9, 0, 80}), true,
         22, 0, true, IPv4("10.0.0.9")},
        {Bytes({0, 0, 0, 4, 0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80}), true, 22, 0,
         false, 0},
        {Bytes({0, 0, 0, 4}) + std::string(16, '\0') + Bytes({0, 80}), true, 22, 0, true, 0},
        {Bytes({0, 0, 0, 1, 127, 0, 0, 1, 0}), false, 0, 0, false, 0},  // one byte short
        {Bytes({0, 0, 0, 3}), false, 0, 0, false, 0},
        {Bytes({0, 0, 0, 9, 1, 2, 3, 4, 0, 80}), false, 0, 0, false, 0},
    };
    for (const SCase& c : cases) {
        socks::SUdpRelayHeader header;
        const bool parsed = socks::ParseUdpRelayHeader(
            reinterpret_cast<const uint8_t*>(c.Datagram.data()), c.Datagram.size(), &header);
        ASSERT_EQ(parsed, c.Parsed) << testing::PrintToString(c.Datagram);
        if (!parsed) {
            continue;
        }
        EXPECT_EQ(header.Length, c.Length);
        EXPECT_EQ(header.Fragment, c.Fragment);
        EXPECT_EQ(ntohs(header.Source.Port), 80);
        uint32_t address = 0xFFFFFFFF;
        EXPECT_EQ(socks::AddressAsIPv4(header.Source, &address), c.HasIPv4);
        if (c.HasIPv4) {
            EXPECT_EQ(address, c.Address);
        }
    }
}

}  // namespace
