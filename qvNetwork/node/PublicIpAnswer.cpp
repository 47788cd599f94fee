#include "PublicIpAnswer.h"

#include <arpa/inet.h>

namespace qvNet {

void CPublicIpAnswer::Append(const char* data, size_t length) {
    if (overflowed_) {
        return;
    }
    if (length > kMaxBytes - text_.size()) {
        overflowed_ = true;
        return;
    }
    text_.append(data, length);
}

std::optional<std::string> CPublicIpAnswer::Address() const {
    if (overflowed_) {
        return std::nullopt;
    }
    constexpr const char* kBlanks = " \t\r\n";
    const size_t first = text_.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const std::string address = text_.substr(first, text_.find_last_not_of(kBlanks) - first + 1);
    // inet_pton reads a C string: an embedded zero byte would hide what follows it.
    if (address.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    unsigned char bytes[16];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1 ||
        inet_pton(AF_INET6, address.c_str(), bytes) == 1) {
        return address;
    }
    return std::nullopt;
}

}  // namespace qvNet
