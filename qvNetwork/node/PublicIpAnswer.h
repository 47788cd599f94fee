// The public-IP service's answer: the caller's address as text, sent in as many pieces as the
// network makes of it and ended by the service closing the connection. It is collected whole
// before it is looked at (a first piece "1" of "127.0.0.1" is a valid address too), and taken only
// when it is an IP address.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace qvNet {

class CPublicIpAnswer {
public:
    // No address text comes near this; a longer answer is not an address.
    static constexpr size_t kMaxBytes = 256;

    void Clear() {
        text_.clear();
        overflowed_ = false;
    }
    void Append(const char* data, size_t length);

    // The address when the answer collected so far is one IPv4 or IPv6 address (blanks and line
    // ends around it are allowed), else nothing.
    std::optional<std::string> Address() const;

    const std::string& Text() const { return text_; }
    bool Overflowed() const { return overflowed_; }

private:
    std::string text_;
    bool overflowed_ = false;
};

}  // namespace qvNet
