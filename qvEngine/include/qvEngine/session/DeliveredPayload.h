// A payload given up early by the one who reads it.
//
// A link hands each payload to its data callback as a view of its own buffer, valid while the
// callback runs. A receiver that has made its own form of the payload (the command manager, once
// the text is converted to UTF-8) calls ReleaseDeliveredPayload, so that the memory of a large
// payload is not held beside that form while the rest is done. The link marks the delivery with a
// CDeliveredPayload scope around the callback; without one (or for another buffer) the call does
// nothing. After a release the callback must not read the payload again.
//
// Loop-only: deliveries and releases run on the thread of the loop that receives.
#pragma once

#include <functional>

namespace qvEngine {

class CDeliveredPayload {
public:
    // data: the payload's first byte as the callback gets it; release: frees its memory (called
    // at most once, before the scope ends).
    CDeliveredPayload(const char* data, std::function<void()> release);
    ~CDeliveredPayload();
    CDeliveredPayload(const CDeliveredPayload&) = delete;
    CDeliveredPayload& operator=(const CDeliveredPayload&) = delete;

private:
    friend void ReleaseDeliveredPayload(const char* data);

    const char* data_;
    std::function<void()> release_;
    CDeliveredPayload* outer_;  // a delivery in progress around this one (nested loops)
};

// Gives up the payload at data when it is the one being delivered (the innermost delivery).
void ReleaseDeliveredPayload(const char* data);

}  // namespace qvEngine
