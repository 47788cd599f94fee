#include "answers/UntrustedText.h"

#include <cstdio>

#include "qvEngine/Log.h"

namespace market {

namespace {

bool Printable(unsigned char c) {
    return c >= 0x20 && c <= 0x7E;
}

}  // namespace

bool IsUsableCode(const std::string& code) {
    if (code.empty() || code.size() > kMaxCodeBytes || code == "." || code == ".." ||
        code[0] == ' ') {
        return false;
    }
    for (unsigned char c : code) {
        if (!Printable(c) || c == '/' || c == '\\') {
            return false;
        }
    }
    return true;
}

std::string LogText(const std::string& text, size_t limit) {
    std::string out;
    const size_t n = text.size() < limit ? text.size() : limit;
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (Printable(c) && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    if (n < text.size()) {
        out += "...";
    }
    return out;
}

void LogRejectedCodes(const char* answer, const std::vector<std::string>& codes) {
    if (codes.empty()) {
        return;
    }
    qvEngine::CLog::instance()->Report("[Market ] [%s: 忽略无效的合约代码 %zu 个, 首个:%s]", answer,
                                       codes.size(), LogText(codes.front()).c_str());
}

}  // namespace market
