// A fake market node that also answers the trading sessions of codes, registered as node type 4
// for the life of the object.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "FakeMarketNode.h"

class SessionMarketNode : public FakeMarketNode {
public:
    void SetSessions(const std::string& code, std::vector<qvEngine::STradeSession> sessions) {
        sessions_[code] = std::move(sessions);
    }
    void GetTradeSessions(const std::string& code,
                          std::vector<qvEngine::STradeSession>& out) override {
        out.clear();
        if (auto it = sessions_.find(code); it != sessions_.end()) {
            out = it->second;
        }
    }

private:
    std::map<std::string, std::vector<qvEngine::STradeSession>> sessions_;
};

class ScopedSessionMarket {
public:
    ScopedSessionMarket() { core_.AddNode(NODE_MARKET, &node_); }
    ~ScopedSessionMarket() { core_.RemoveNode(&node_); }
    ScopedSessionMarket(const ScopedSessionMarket&) = delete;
    ScopedSessionMarket& operator=(const ScopedSessionMarket&) = delete;

    SessionMarketNode* operator->() { return &node_; }

private:
    qvCore core_;
    SessionMarketNode node_;
};
