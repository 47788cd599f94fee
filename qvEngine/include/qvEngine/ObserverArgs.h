// Argument records of the notification interfaces that no other module owns.
#pragma once

#include <string>

namespace qvEngine {

struct SBasicFeedback {
    int code = 0;      // the command code the answer belongs to
    int result = 0;    // 0 done, 1 failed, 2 nothing to do
    std::string text;  // the server's reason on failure
    int value = 0;     // e.g. the id of a newly created template
    std::string extra;
};

struct SLoadingInfo {
    std::string text;  // progress text
    int percent = 0;
    int finished = 0;  // 1 at the end
};

struct SOrderLog {
    int account = 0;
    int kind = 0;  // 1 for order texts
    std::string text;
};

// Declared for the signatures of interfaces that nothing implements or notifies.
enum SyncObserverType : int { SYNC_OBSERVER_NONE = 0 };
struct SBasicInfo {};

}  // namespace qvEngine
