// Node interface of type 6. No module implements it; the administration records of the core
// library ask it when one is registered.
// Each operation is added with the module that implements it, in the interface's slot order.
#pragma once

#include <map>

#include "qvEngine/Observer.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/qvNode.h"

namespace qvEngine {
struct SRiskGroup;
}

class qvAdmin : public qvNode {
public:
    using RiskGroupMap = std::map<unsigned, qvEngine::RefPtr<qvEngine::SRiskGroup>>;

    ~qvAdmin() override;

    // Nonzero when the user belongs to the staff member's range.
    virtual int HasUsr(unsigned user) = 0;
    // Starts a query of the user's facts.
    virtual void QueryUserInfo(int user, int flag) = 0;
    // Starts the query of the user's rights; the answer reaches the observer later.
    virtual void QueryPower(qvEngine::IObserver* observer) = 0;
    // The node's risk groups by id.
    virtual RiskGroupMap& GetRiskGroups() = 0;
};
