#include "qvEngine/session/DeliveredPayload.h"

#include <utility>

namespace qvEngine {

namespace {

thread_local CDeliveredPayload* g_current = nullptr;

}  // namespace

CDeliveredPayload::CDeliveredPayload(const char* data, std::function<void()> release)
    : data_(data), release_(std::move(release)), outer_(g_current) {
    g_current = this;
}

CDeliveredPayload::~CDeliveredPayload() {
    g_current = outer_;
}

void ReleaseDeliveredPayload(const char* data) {
    CDeliveredPayload* current = g_current;
    if (current == nullptr || data == nullptr || current->data_ != data || !current->release_) {
        return;
    }
    // Taken out first: a release runs once, and the payload is gone for everyone after it.
    const std::function<void()> release = std::move(current->release_);
    current->release_ = nullptr;
    current->data_ = nullptr;
    release();
}

}  // namespace qvEngine
