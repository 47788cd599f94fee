#include "links/LinkUsers.h"

#include <algorithm>

namespace market {

namespace {

qvEngine::RefBridge* BridgeOf(IPnPNetUser& user) {
    return static_cast<qvEngine::SafObj&>(user).bridge();
}

}  // namespace

void CLinkUsers::Add(IPnPNetUser& user) {
    if (!Contains(user)) {
        users_.emplace_back(BridgeOf(user));
    }
}

void CLinkUsers::Remove(IPnPNetUser& user) {
    qvEngine::RefBridge* bridge = BridgeOf(user);
    std::erase_if(users_, [bridge](const auto& entry) { return entry.get() == bridge; });
}

bool CLinkUsers::Empty() const {
    return std::none_of(users_.begin(), users_.end(),
                        [](const auto& entry) { return entry->target() != nullptr; });
}

bool CLinkUsers::Contains(IPnPNetUser& user) const {
    qvEngine::RefBridge* bridge = BridgeOf(user);
    return std::any_of(users_.begin(), users_.end(),
                       [bridge](const auto& entry) { return entry.get() == bridge; });
}

std::vector<IPnPNetUser*> CLinkUsers::Live() const {
    std::vector<IPnPNetUser*> live;
    for (const auto& entry : users_) {
        if (auto* user = dynamic_cast<IPnPNetUser*>(entry->target())) {
            live.push_back(user);
        }
    }
    return live;
}

}  // namespace market
