// What the session requests need of the HTTP node: the session's facts when they are made, the
// requests a new web session sends, and the node's trading rules and notice list that their
// answers replace. The node implements it; the requests know nothing else of the node.
#pragma once

#include <vector>

#include "qvEngine/RefObj.h"
#include "qvEngine/session/SysNotice.h"
#include "qvEngine/session/TradeRule.h"
#include "requests/HubFacts.h"

class ISessionNode {
public:
    // The token, log-in user and keys the next request carries.
    virtual SHubFacts Facts() const = 0;
    // The requests that follow a new web session, each made when it is called.
    virtual void QueryTradeRuleOfBehaviorControl() = 0;
    virtual void QueryHotInstrument() = 0;
    virtual void QuerySystemNotice() = 0;
    virtual qvEngine::TradeRule& GetTradeRule() = 0;
    virtual void SetNotices(const std::vector<qvEngine::RefPtr<SysNotice>>& notices) = 0;

protected:
    ~ISessionNode() = default;
};
