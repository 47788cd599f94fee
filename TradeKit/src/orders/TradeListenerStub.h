// The library's observer of the orders it places and of order returns: it passes the trader node's
// refusal texts and the prompts of refused cancellations and of returns the trader node could not
// apply to the error prompt, and completes modifications (cancel, then place again once the order
// is reported cancelled).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qvEngine/ObserverInterfaces.h"

namespace tradeKit {

// The refusal of a second modification of an order whose first one waits for the cancellation.
inline constexpr char kModificationWaitingText[] =
    "无法改单：该委托的改单正在进行中，请等待撤单结果";

class TradeListenerStub final : public qvEngine::IBasicStrObserver,
                                public qvEngine::ITradeRtnObserver {
public:
    struct PendingModification {
        std::string RequestId;
        int64_t Price = 0;
        int64_t Volume = 0;
    };

    // With the trader node for order returns (InitModule); Unregister leaves it for every kind
    // (ExitModule).
    void Register();
    void Unregister();

    // Remembers the new price and volume and cancels the order; remembers nothing when the
    // cancellation does not go out (declined, not sent, refused by the trader node). An order has
    // at most one modification in flight: a second one while the first waits for the order's
    // cancellation is refused with a prompt (false), as the order can be re-placed only once.
    bool AddModification(const std::string& requestId, int64_t price, int volume);
    // A modification of the order waits for its cancellation.
    bool IsModifying(const std::string& requestId) const;
    const std::vector<PendingModification>& PendingModifications() const { return pending_; }

    void Update(const std::string& text) override;
    void Update(RtnSubmit* rtn) override;
    void Update(unsigned long kinds, int account) override;
    using IObserver::Update;

private:
    std::vector<PendingModification> pending_;
    int resubmit_depth_ = 0;
    bool registered_ = false;  // for order changes, by the first modification
    bool returns_registered_ = false;
};

TradeListenerStub& TheTradeListenerStub();

}  // namespace tradeKit
