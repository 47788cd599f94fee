// The users that keep an on-demand link open, held by weak reference: a user that dies without
// removing itself does not keep the link open for ever.
#pragma once

#include <map>

#include "qvEngine/PnPNetUser.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/SafObj.h"

namespace qvNet {

class CLinkUserSet {
public:
    // Adds the user unless it is there already; false for null.
    bool Add(IPnPNetUser* user);
    void Remove(IPnPNetUser* user);
    void Clear() { users_.clear(); }
    // True when no live user is left (forgets the dead ones).
    bool Empty();
    bool Contains(IPnPNetUser* user) const;

private:
    void ForgetDead();

    // Keyed by the user's bridge: one per object, and it outlives the object.
    std::map<const qvEngine::RefBridge*, qvEngine::RefPtr<qvEngine::RefBridge>> users_;
};

}  // namespace qvNet
