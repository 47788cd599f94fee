// Base of the listeners that the UI module registers for queries and trade-data changes.
//
// The library creates observer objects on a listener's behalf and hands each to addObserver; the
// listener holds them by weak reference and owns them: its destruction detaches the ones still
// alive from the trader and strategy nodes and deletes them, so that none calls a listener that
// is gone. An observer that is already gone is skipped.
#pragma once

#include <vector>

#include "TradeKit/records/Export.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/SafObj.h"

namespace qvEngine {
class IObserver;
}  // namespace qvEngine

namespace tradeKit {

class TRADEKIT_EXPORT IListener {
public:
    IListener();
    // The copy holds the same observers (each reference counted once more).
    IListener(const IListener& other);
    // The observers held so far are released as by destruction; then the listener holds the
    // same observers as other.
    IListener& operator=(const IListener& other);
    virtual ~IListener();

    // Appends a weak reference to the observer (a second call adds a second one); null is
    // ignored.
    void addObserver(qvEngine::IObserver* observer);

private:
    // Detaches and deletes the live observers of refs.
    static void ReleaseObservers(std::vector<qvEngine::RefPtr<qvEngine::RefBridge>> refs);

    std::vector<qvEngine::RefPtr<qvEngine::RefBridge>> observers_;
};

}  // namespace tradeKit
