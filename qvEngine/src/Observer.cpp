#include "qvEngine/Observer.h"

#include "qvEngine/Check.h"

namespace qvEngine {

IObserver::~IObserver() = default;

void IObserver::Update(ISubject*) {}

void IObserver::SetCommandid(const std::string& id) {
    if (&id != &commandid_) {
        commandid_ = id;
    }
}

ISubject::ISubject(const ISubject& other) {
    entries_.reserve(other.EntryCount());
    for (const SEntry& entry : other.entries_) {
        if (entry.Bridge) {
            entries_.push_back(entry);
        }
    }
}

ISubject& ISubject::operator=(const ISubject& other) {
    if (&other != this) {
        // A notification running on this subject goes on over the new entries, up to where it
        // would have stopped.
        std::vector<SEntry> copy;
        copy.reserve(other.EntryCount());
        for (const SEntry& entry : other.entries_) {
            if (entry.Bridge) {
                copy.push_back(entry);
            }
        }
        entries_.swap(copy);
        removed_ = 0;
    }
    return *this;
}

ISubject::~ISubject() {
    for (NotifyScope* scope = innermost_; scope != nullptr; scope = scope->outer_) {
        scope->subject_ = nullptr;
    }
}

ISubject::NotifyScope::NotifyScope(const ISubject& subject)
    : subject_(&subject), outer_(subject.innermost_) {
    subject.innermost_ = this;
    ++subject.notify_depth_;
}

ISubject::NotifyScope::~NotifyScope() {
    if (subject_ == nullptr) {
        return;  // the subject died during the notification
    }
    QV_DCHECK(subject_->innermost_ == this);
    subject_->innermost_ = outer_;
    --subject_->notify_depth_;
    QV_DCHECK(subject_->notify_depth_ >= 0);
    if (subject_->notify_depth_ == 0 && subject_->removed_ > 0) {
        subject_->Compact();
    }
}

void ISubject::Compact() const {
    std::erase_if(entries_, [](const SEntry& entry) { return !entry.Bridge; });
    removed_ = 0;
}

void ISubject::addObserver(IObserver* o) {
    if (o == nullptr || hasObserver(o)) {
        return;
    }
    entries_.push_back(SEntry{o->bridge(), o});
}

void ISubject::addObserver(const ISubject& other) {
    if (&other == this) {
        return;
    }
    // By index: a subject class's own addObserver may change other meanwhile.
    for (size_t i = 0; i < other.entries_.size(); ++i) {
        addObserver(LiveObject(other.entries_[i]));
    }
}

int ISubject::delObserver(IObserver* o) {
    if (o == nullptr) {
        return 1;
    }
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (LiveObject(*it) == o) {
            if (notify_depth_ > 0) {
                // A running walk reads slots by index: leave an empty one behind.
                it->Bridge.reset();
                ++removed_;
            } else {
                entries_.erase(it);
            }
            return 1;
        }
    }
    return 0;
}

int ISubject::hasObserver(IObserver* o) const {
    if (o == nullptr) {
        return 0;
    }
    for (const SEntry& entry : entries_) {
        if (LiveObject(entry) == o) {
            return 1;
        }
    }
    return 0;
}

}  // namespace qvEngine
