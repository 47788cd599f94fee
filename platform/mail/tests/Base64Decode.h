// The tests' own base64 reader (characters outside the alphabet, line ends and padding skipped),
// written apart from the mail kit's encoder so that a fault there is not mirrored here.
#pragma once

#include <string>

namespace mailKitTest {

inline std::string FromBase64(const std::string& text) {
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (const char c : text) {
        const size_t at = kAlphabet.find(c);
        if (at == std::string::npos) {
            continue;
        }
        value = (value << 6) | static_cast<unsigned>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace mailKitTest
