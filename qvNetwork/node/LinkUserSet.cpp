#include "LinkUserSet.h"

namespace qvNet {

bool CLinkUserSet::Add(IPnPNetUser* user) {
    if (user == nullptr) {
        return false;
    }
    qvEngine::RefBridge* bridge = static_cast<qvEngine::SafObj*>(user)->bridge();
    users_.emplace(bridge, qvEngine::RefPtr<qvEngine::RefBridge>(bridge));
    return true;
}

void CLinkUserSet::Remove(IPnPNetUser* user) {
    if (user != nullptr) {
        users_.erase(static_cast<qvEngine::SafObj*>(user)->bridge());
    }
    ForgetDead();
}

bool CLinkUserSet::Empty() {
    ForgetDead();
    return users_.empty();
}

bool CLinkUserSet::Contains(IPnPNetUser* user) const {
    return user != nullptr && users_.count(static_cast<qvEngine::SafObj*>(user)->bridge()) != 0;
}

void CLinkUserSet::ForgetDead() {
    std::erase_if(users_, [](const auto& entry) { return entry.second->target() == nullptr; });
}

}  // namespace qvNet
