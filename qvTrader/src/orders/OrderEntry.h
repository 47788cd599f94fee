// What the submit gate does for order entry beside sending the command.
#pragma once

#include <string>

#include "qvEngine/Observer.h"

namespace qvtrader {

// An operation refused before anything was sent: the caller's observer, when it takes texts
// (IBasicStrObserver), hears why; the event log keeps it.
void RefuseLocally(const std::string& why, qvEngine::IObserver* observer);

}  // namespace qvtrader
