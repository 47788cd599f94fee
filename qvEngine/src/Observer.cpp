#include "qvEngine/Observer.h"

namespace qvEngine {

IObserver::~IObserver() = default;

void IObserver::Update(ISubject*) {}

void IObserver::SetCommandid(const std::string& id) {
    if (&id != &commandid_) {
        commandid_ = id;
    }
}

ISubject::~ISubject() = default;

IObserver* ISubject::LiveObject(const RefBridge* bridge) {
    SafObj* target = bridge ? bridge->target() : nullptr;
    return target ? dynamic_cast<IObserver*>(target) : nullptr;
}

void ISubject::addObserver(IObserver* o) {
    if (o == nullptr || hasObserver(o)) {
        return;
    }
    entries_.emplace_back(o->bridge());
}

void ISubject::addObserver(const ISubject& other) {
    if (&other == this) {
        return;
    }
    const std::vector<RefPtr<RefBridge>> snapshot = other.entries_;
    for (const RefPtr<RefBridge>& entry : snapshot) {
        addObserver(LiveObject(entry.get()));
    }
}

int ISubject::delObserver(IObserver* o) {
    if (o == nullptr) {
        return 1;
    }
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (LiveObject(it->get()) == o) {
            entries_.erase(it);
            return 1;
        }
    }
    return 0;
}

int ISubject::hasObserver(IObserver* o) const {
    if (o == nullptr) {
        return 0;
    }
    for (const RefPtr<RefBridge>& entry : entries_) {
        if (LiveObject(entry.get()) == o) {
            return 1;
        }
    }
    return 0;
}

}  // namespace qvEngine
