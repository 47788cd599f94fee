#include "qvEngine/ServerList.h"

#include <cstdio>

#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"

namespace {

SServerList* NetworkServerList() {
    qvCore* core = qvCore::Instance();
    auto* network = core ? static_cast<qvNetwork*>(core->GetNode(NODE_NETWORK)) : nullptr;
    return network ? network->GetServerList() : nullptr;
}

// Reads up to maxDigits decimal digits at text[pos]; false when there is none.
bool ReadNumber(const std::string& text, size_t& pos, size_t maxDigits, long& value) {
    const size_t start = pos;
    value = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos > start;
}

}  // namespace

int Network_HasMarketServer() {
    SServerList* list = NetworkServerList();
    return list && !list->Market.empty() ? 1 : 0;
}

int Network_HasMarketDownServer() {
    SServerList* list = NetworkServerList();
    return list && !list->MarketDown.empty() ? 1 : 0;
}

bool ParseServerAddress(const std::string& text, SServerAddr* out) {
    size_t pos = 0;
    long parts[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && (pos >= text.size() || text[pos++] != '.')) {
            return false;
        }
        if (!ReadNumber(text, pos, 3, parts[i]) || parts[i] > 255) {
            return false;
        }
    }
    long port = 0;
    if (pos >= text.size() || text[pos++] != ':' || !ReadNumber(text, pos, 5, port) ||
        pos != text.size() || port < 1 || port > 65535) {
        return false;
    }
    char host[16];
    std::snprintf(host, sizeof host, "%ld.%ld.%ld.%ld", parts[0], parts[1], parts[2], parts[3]);
    out->Host = host;
    out->Port = static_cast<int>(port);
    return true;
}
