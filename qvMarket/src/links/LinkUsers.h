// The users that keep one of the market node's on-demand links open, held by weak reference in
// the order they came: a user that dies without removing itself keeps nothing open.
// Main thread only.
#pragma once

#include <vector>

#include "qvEngine/PnPNetUser.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/SafObj.h"

namespace market {

class CLinkUsers {
public:
    // Adds the user unless it is there already.
    void Add(IPnPNetUser& user);
    // Removes every entry of the user.
    void Remove(IPnPNetUser& user);
    void Clear() { users_.clear(); }
    // True when no live user is left.
    bool Empty() const;
    bool Contains(IPnPNetUser& user) const;
    // The users still alive, in the order they came.
    std::vector<IPnPNetUser*> Live() const;

private:
    std::vector<qvEngine::RefPtr<qvEngine::RefBridge>> users_;
};

}  // namespace market
