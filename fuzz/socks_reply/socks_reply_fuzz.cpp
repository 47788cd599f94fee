// Plays an arbitrary proxy against the SOCKS5 negotiation, whole and cut into pieces, and reads
// the same bytes as a request reply and as a UDP relay header. The negotiation must end the same
// way wherever its input is cut, keep exactly the bytes behind the reply, and no parser may read
// outside its input.
//
// Input: byte 0 picks the credentials (bits 0-1) and the piece size (bits 2-5, 0 = one piece);
// the rest is what the proxy sends.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "socks/SocksProtocol.h"

namespace {

using socks::CSocksNegotiation;

struct SRun {
    std::vector<std::string> Sent;
    CSocksNegotiation::SStep::EKind End = CSocksNegotiation::SStep::NeedMore;
    int Stage = 0;
    int Code = 0;
    std::string Remainder;
};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

SRun Play(const std::string& user,
          const std::string& password,
          const std::string& proxy,
          size_t piece) {
    CSocksNegotiation negotiation;
    SRun run;
    run.Sent.push_back(
        negotiation.Start(user, password, socks::BuildConnectRequest(0x0100007F, 0x5000)));
    size_t at = 0;
    while (at < proxy.size() && run.End == CSocksNegotiation::SStep::NeedMore) {
        const size_t take = piece == 0 ? proxy.size() - at : std::min(piece, proxy.size() - at);
        negotiation.Feed(proxy.data() + at, take);
        at += take;
        for (;;) {
            CSocksNegotiation::SStep step = negotiation.Next();
            if (step.Kind == CSocksNegotiation::SStep::Send) {
                run.Sent.push_back(step.Bytes);
                continue;
            }
            run.End = step.Kind;
            run.Stage = step.Stage;
            run.Code = step.Code;
            break;
        }
    }
    if (run.End == CSocksNegotiation::SStep::Done) {
        run.Remainder = negotiation.TakeRemainder() + proxy.substr(at);
    }
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    static const std::string kCredentials[4][2] = {{"", ""},
                                                   {"alice", "secret"},
                                                   {std::string(255, 'u'), std::string(255, 'p')},
                                                   {std::string(256, 'u'), "p"}};
    const std::string& user = kCredentials[data[0] & 3][0];
    const std::string& password = kCredentials[data[0] & 3][1];
    const size_t piece = (data[0] >> 2) & 15;
    const std::string proxy(reinterpret_cast<const char*>(data + 1), size - 1);

    const SRun whole = Play(user, password, proxy, 0);
    const SRun split = Play(user, password, proxy, piece == 0 ? 1 : piece);
    Check(whole.Sent == split.Sent);
    Check(whole.End == split.End && whole.Stage == split.Stage && whole.Code == split.Code);
    Check(whole.Remainder == split.Remainder);
    if (whole.End == CSocksNegotiation::SStep::Done) {
        // What follows the reply is a suffix of what the proxy sent.
        Check(whole.Remainder.size() <= proxy.size());
        Check(proxy.compare(proxy.size() - whole.Remainder.size(), std::string::npos,
                            whole.Remainder) == 0);
    }
    for (const std::string& message : whole.Sent) {
        Check(message.size() <= 1 + 1 + socks::kMaxCredentialBytes * 2 + 1);
    }

    const auto* bytes = reinterpret_cast<const uint8_t*>(proxy.data());
    uint8_t version = 0;
    uint8_t code = 0;
    socks::SSocksAddress bound;
    size_t length = 0;
    if (socks::ParseRequestReply(bytes, proxy.size(), &version, &code, &bound, &length) ==
        socks::EParse::Complete) {
        Check(length >= 7 && length <= proxy.size());  // an empty name is the shortest
    }
    socks::SUdpRelayHeader header;
    if (socks::ParseUdpRelayHeader(bytes, proxy.size(), &header)) {
        Check(header.Length >= 7 && header.Length <= proxy.size());
        uint32_t ipv4 = 0;
        socks::AddressAsIPv4(header.Source, &ipv4);
    }
    return 0;
}
