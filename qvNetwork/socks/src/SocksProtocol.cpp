#include "socks/SocksProtocol.h"

#include <cstring>
#include <utility>

#include "platform/HostLookup.h"

namespace socks {
namespace {

// ATYP ADDR PORT at data; on Complete *length counts ATYP through PORT.
EParse ParseAddress(const uint8_t* data, size_t size, SSocksAddress* address, size_t* length) {
    if (size < 1) {
        return EParse::NeedMore;
    }
    SSocksAddress parsed;
    parsed.Type = data[0];
    size_t addressBytes = 0;
    size_t at = 1;
    switch (parsed.Type) {
        case kAddressIPv4:
            addressBytes = 4;
            break;
        case kAddressIPv6:
            addressBytes = 16;
            break;
        case kAddressName:
            if (size < 2) {
                return EParse::NeedMore;
            }
            addressBytes = data[1];
            at = 2;
            break;
        default:
            return EParse::Malformed;
    }
    const size_t total = at + addressBytes + 2;
    if (size < total) {
        return EParse::NeedMore;
    }
    if (parsed.Type == kAddressIPv4) {
        std::memcpy(&parsed.IPv4, data + at, 4);
    } else if (parsed.Type == kAddressIPv6) {
        std::memcpy(parsed.IPv6, data + at, 16);
    } else {
        parsed.Name.assign(reinterpret_cast<const char*>(data + at), addressBytes);
    }
    std::memcpy(&parsed.Port, data + at + addressBytes, 2);
    *address = std::move(parsed);
    *length = total;
    return EParse::Complete;
}

void AppendU16(std::string& out, uint16_t networkOrder) {
    out.append(reinterpret_cast<const char*>(&networkOrder), 2);
}

void AppendU32(std::string& out, uint32_t networkOrder) {
    out.append(reinterpret_cast<const char*>(&networkOrder), 4);
}

}  // namespace

bool AddressAsIPv4(const SSocksAddress& address, uint32_t* ipv4) {
    switch (address.Type) {
        case kAddressIPv4:
            *ipv4 = address.IPv4;
            return true;
        case kAddressIPv6: {
            static const uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
            static const uint8_t kZero[16] = {};
            if (std::memcmp(address.IPv6, kZero, 16) == 0) {
                *ipv4 = 0;
                return true;
            }
            if (std::memcmp(address.IPv6, kMappedPrefix, 12) == 0) {
                std::memcpy(ipv4, address.IPv6 + 12, 4);
                return true;
            }
            return false;
        }
        case kAddressName:
            return platform::ParseDottedIPv4(address.Name, ipv4);
        default:
            return false;
    }
}

EParse ParseRequestReply(const uint8_t* data,
                         size_t size,
                         uint8_t* version,
                         uint8_t* code,
                         SSocksAddress* bound,
                         size_t* length) {
    if (size < 4) {
        return EParse::NeedMore;
    }
    size_t addressLength = 0;
    const EParse parsed = ParseAddress(data + 3, size - 3, bound, &addressLength);
    if (parsed == EParse::Complete) {
        *version = data[0];
        *code = data[1];
        *length = 3 + addressLength;
    }
    return parsed;
}

bool ParseUdpRelayHeader(const uint8_t* data, size_t size, SUdpRelayHeader* header) {
    if (size < 4) {
        return false;
    }
    size_t addressLength = 0;
    if (ParseAddress(data + 3, size - 3, &header->Source, &addressLength) != EParse::Complete) {
        return false;
    }
    header->Fragment = data[2];
    header->Length = 3 + addressLength;
    return true;
}

std::string BuildGreeting(const std::string& user, const std::string& password) {
    const bool offerAuth = !user.empty() && !password.empty();
    return std::string{static_cast<char>(kVersion), 1,
                       static_cast<char>(offerAuth ? kMethodUserPassword : kMethodNone)};
}

bool BuildUserPasswordRequest(const std::string& user,
                              const std::string& password,
                              std::string* request) {
    if (user.empty() || password.empty() || user.size() > kMaxCredentialBytes ||
        password.size() > kMaxCredentialBytes) {
        return false;
    }
    request->clear();
    request->push_back(static_cast<char>(kAuthVersion));
    request->push_back(static_cast<char>(user.size()));
    request->append(user);
    request->push_back(static_cast<char>(password.size()));
    request->append(password);
    return true;
}

std::string BuildConnectRequest(uint32_t ipv4, uint16_t port) {
    std::string request{static_cast<char>(kVersion), static_cast<char>(kCommandConnect), 0,
                        static_cast<char>(kAddressIPv4)};
    AppendU32(request, ipv4);
    AppendU16(request, port);
    return request;
}

std::string BuildAssociateRequest(uint16_t port) {
    std::string request{static_cast<char>(kVersion), static_cast<char>(kCommandUdpAssociate), 0,
                        static_cast<char>(kAddressIPv4)};
    AppendU32(request, 0);
    AppendU16(request, port);
    return request;
}

void WriteUdpRelayHeader(uint32_t ipv4, uint16_t port, uint8_t* out) {
    out[0] = 0;
    out[1] = 0;
    out[2] = 0;  // fragment 0: the datagram stands alone
    out[3] = kAddressIPv4;
    std::memcpy(out + 4, &ipv4, 4);
    std::memcpy(out + 8, &port, 2);
}

// --- CSocksNegotiation -------------------------------------------------------------------------

std::string CSocksNegotiation::Start(const std::string& user,
                                     const std::string& password,
                                     std::string request) {
    Reset();
    user_ = user;
    password_ = password;
    request_ = std::move(request);
    offeredAuth_ = !user.empty() && !password.empty();
    stage_ = SOCKS_STAGE_GREETING;
    return BuildGreeting(user, password);
}

void CSocksNegotiation::Reset() {
    stage_ = SOCKS_STAGE_NONE;
    failed_ = false;
    offeredAuth_ = false;
    user_.clear();
    password_.clear();
    request_.clear();
    received_.clear();
    bound_ = SSocksAddress{};
}

void CSocksNegotiation::Feed(const char* data, size_t size) {
    if (Active()) {
        received_.append(data, size);
    }
}

std::string CSocksNegotiation::TakeRemainder() {
    std::string rest;
    rest.swap(received_);
    return rest;
}

CSocksNegotiation::SStep CSocksNegotiation::Fail(int stage, int code) {
    failed_ = true;
    received_.clear();
    user_.clear();
    password_.clear();
    SStep step;
    step.Kind = SStep::Failed;
    step.Stage = stage;
    step.Code = code;
    return step;
}

CSocksNegotiation::SStep CSocksNegotiation::SendRequest() {
    stage_ = SOCKS_STAGE_REQUEST;
    SStep step;
    step.Kind = SStep::Send;
    step.Bytes = request_;
    return step;
}

CSocksNegotiation::SStep CSocksNegotiation::Next() {
    if (!Active()) {
        return SStep{};
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(received_.data());
    switch (stage_) {
        case SOCKS_STAGE_GREETING: {
            if (received_.size() < 2) {
                return SStep{};
            }
            const uint8_t version = bytes[0];
            const uint8_t method = bytes[1];
            received_.erase(0, 2);
            if (version != kVersion) {
                return Fail(SOCKS_STAGE_GREETING, 0);  // no SOCKS5 proxy: no reply code
            }
            if (method == kMethodNone) {
                return SendRequest();
            }
            if (method != kMethodUserPassword || !offeredAuth_) {
                // Refused (FF), or a method never offered: the method is the proxy's answer.
                return Fail(SOCKS_STAGE_GREETING, method);
            }
            SStep step;
            if (!BuildUserPasswordRequest(user_, password_, &step.Bytes)) {
                // A value over 255 bytes cannot be sent: the authentication fails here.
                return Fail(SOCKS_STAGE_AUTH, 0);
            }
            stage_ = SOCKS_STAGE_AUTH;
            step.Kind = SStep::Send;
            return step;
        }
        case SOCKS_STAGE_AUTH: {
            if (received_.size() < 2) {
                return SStep{};
            }
            const bool answered = bytes[0] == kAuthVersion;
            const uint8_t status = bytes[1];
            received_.erase(0, 2);
            if (answered && status == 0) {
                return SendRequest();
            }
            // The status of a refusal is the proxy's answer; a reply of another version has none.
            return Fail(SOCKS_STAGE_AUTH, answered ? status : 0);
        }
        case SOCKS_STAGE_REQUEST: {
            if (received_.size() < 2) {
                return SStep{};
            }
            if (bytes[0] != kVersion || bytes[1] != 0) {
                return Fail(SOCKS_STAGE_REQUEST, bytes[1]);  // the proxy's reply code
            }
            uint8_t version = 0;
            uint8_t code = 0;
            size_t length = 0;
            switch (ParseRequestReply(bytes, received_.size(), &version, &code, &bound_, &length)) {
                case EParse::NeedMore:
                    return SStep{};
                case EParse::Malformed:
                    return Fail(SOCKS_STAGE_REQUEST, kReplyAddressTypeNotSupported);
                case EParse::Complete:
                    break;
            }
            received_.erase(0, length);
            stage_ = SOCKS_STAGE_NONE;
            user_.clear();
            password_.clear();
            SStep step;
            step.Kind = SStep::Done;
            return step;
        }
        default:
            return SStep{};
    }
}

}  // namespace socks
