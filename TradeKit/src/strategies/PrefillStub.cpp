#include "strategies/PrefillStub.h"

#include <algorithm>

#include "TradeKit/OrderEntry.h"
#include "qvEngine/trade/TraderTypes.h"

namespace tradeKit {

PrefillListener::~PrefillListener() = default;

PrefillStub& ThePrefillStub() {
    static PrefillStub stub;
    return stub;
}

void PrefillStub::Subscribe(PrefillListener* listener) {
    if (listener != nullptr) {
        listeners_.push_back(listener);
    }
}

void PrefillStub::Unsubscribe(PrefillListener* listener) {
    std::erase(listeners_, listener);
}

void PrefillStub::Update(const std::string& text) {
    PushErrorPrompt(text.c_str());
}

void PrefillStub::Update(unsigned long kinds, int /*account*/) {
    if ((kinds & TRADE_SYNC_STRATEGY) == 0) {
        return;
    }
    // A copy: a listener may unsubscribe (or subscribe) from inside its notice; one that is no
    // longer listed by then is not called.
    const std::vector<PrefillListener*> listeners = listeners_;
    for (PrefillListener* listener : listeners) {
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
            listener->OnPrefillChange();
        }
    }
}

}  // namespace tradeKit
