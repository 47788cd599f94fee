#include "links/LinkUse.h"

#include "MarketNode.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/qvCore.h"

namespace market {

void CLinkUse::Join() {
    if (joined_ || done_) {
        return;
    }
    joined_ = true;
    if (link_ == kAuthenLink) {
        if (auto* base = qvGetNode<qvClientBase>(NODE_CLIENT_BASE)) {
            base->AddAuthenUser(&user_);
        }
    } else if (qvMarketImpl* node = qvMarketImpl::Registered()) {
        node->AddMarketUser(&user_);
    }
}

void CLinkUse::Leave() {
    if (!joined_ || done_) {
        return;
    }
    done_ = true;
    if (link_ == kAuthenLink) {
        if (auto* base = qvGetNode<qvClientBase>(NODE_CLIENT_BASE)) {
            base->RemoveAuthenUser(&user_);
        }
    } else if (qvMarketImpl* node = qvMarketImpl::Registered()) {
        node->RemoveMarketUser(&user_);
    }
}

}  // namespace market
