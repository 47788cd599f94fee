#include "Targets.h"

#include <algorithm>
#include <fstream>

namespace netcheck {

namespace {

constexpr size_t kMaxHostName = 253;
constexpr size_t kMaxBoardRead = 1 << 20;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsDottedIPv4(std::string_view text) {
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t digits = 0;
        int value = 0;
        const size_t first = i;
        while (i < text.size() && IsDigit(text[i]) && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++digits;
            ++i;
        }
        // No leading zeros: the resolver and traceroute would read "010" as octal.
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && text[first] == '0')) {
            return false;
        }
        ++parts;
        if (i == text.size()) {
            return parts == 4;
        }
        if (text[i] != '.' || parts == 4) {
            return false;
        }
        ++i;
    }
}

bool IsHostName(std::string_view text) {
    if (text.empty() || text.size() > kMaxHostName || text.front() == '-') {
        return false;
    }
    for (const char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !IsDigit(c) && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// A name made of digits and dots only is an address; it must then be a valid one, so that
// "999.1.1.1" is not handed to the resolver as a name.
bool LooksNumeric(std::string_view text) {
    for (const char c : text) {
        if (!IsDigit(c) && c != '.') {
            return false;
        }
    }
    return true;
}

void TakeLine(std::string_view line, TargetMap& targets) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    const size_t dashes = line.find("--");
    if (dashes == std::string_view::npos || dashes < 1) {
        return;
    }
    const std::string_view rest = line.substr(dashes + 2);
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos || colon < 1) {
        return;
    }
    const std::string_view address = rest.substr(0, colon);
    const int port = ParsePort(rest.substr(colon + 1));
    if (port == 0 || !IsTargetAddress(address)) {
        return;
    }
    STarget& target = targets[std::string(line.substr(0, dashes))];
    target.Address = std::string(address);
    target.Port = port;
}

}  // namespace

bool IsTargetAddress(std::string_view address) {
    return LooksNumeric(address) ? IsDottedIPv4(address) : IsHostName(address);
}

int ParsePort(std::string_view text) {
    if (text.empty() || text.size() > 5) {
        return 0;
    }
    int value = 0;
    for (const char c : text) {
        if (!IsDigit(c)) {
            return 0;
        }
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535 ? value : 0;
}

TargetMap ParseTargets(std::string_view text) {
    TargetMap targets;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        TakeLine(text.substr(0, end), targets);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return targets;
}

TargetMap LoadTargets(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    std::string text;
    char block[65536];
    while (text.size() < kMaxBoardRead && in) {
        in.read(block,
                static_cast<std::streamsize>(std::min(sizeof(block), kMaxBoardRead - text.size())));
        text.append(block, static_cast<size_t>(in.gcount()));
    }
    return ParseTargets(text);
}

}  // namespace netcheck
