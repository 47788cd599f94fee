// The network node's server addresses by kind, filled by the authentication answer.
#pragma once

#include <set>
#include <string>
#include <tuple>

struct SServerAddr {
    std::string Host;
    int Port = 0;

    // Ordered by host text byte by byte, then by port.
    bool operator<(const SServerAddr& o) const {
        return std::tie(Host, Port) < std::tie(o.Host, o.Port);
    }
    bool operator==(const SServerAddr& o) const { return Host == o.Host && Port == o.Port; }
};

struct SServerList {
    std::set<SServerAddr> Trade;
    std::set<SServerAddr> Market;
    std::set<SServerAddr> Query;
    std::set<SServerAddr> MarketDown;

    void Clear() {
        Trade.clear();
        Market.clear();
        Query.clear();
        MarketDown.clear();
    }
};

// Reads "a.b.c.d:port": four decimal numbers 0..255 and a port 1..65535, nothing else. The host
// is written back as "%d.%d.%d.%d".
bool ParseServerAddress(const std::string& text, SServerAddr* out);

// 1 when the registered network node's list holds at least one market (market download) server;
// 0 also when no network node is registered.
int Network_HasMarketServer();
int Network_HasMarketDownServer();
