// The observer pattern. A subject holds weak references to its observers (no duplicates, in order
// of first registration); a notifier calls, on each live observer of the wanted interface, that
// interface's Update. Observers, subjects and their lists are used on one thread and take no lock.
//
// An entry keeps the observer as it registered and, once it has been notified through an
// interface, that interface's pointer: a notification is a liveness check and a plain virtual
// call, not a cast through the virtual base on every call.
#pragma once

#include <string>
#include <vector>

#include "qvEngine/SafObj.h"

namespace qvEngine {

class ISubject;

// Root of every observer. Typed notification interfaces derive virtually from it, so one object
// may implement several of them and still carry one bridge.
class IObserver : public virtual SafObj {
public:
    IObserver() = default;
    IObserver(const IObserver&) = default;
    IObserver& operator=(const IObserver&) = default;
    ~IObserver() override;

    virtual void Update(ISubject* subject);

    void SetCommandid(const std::string& id);
    std::string GetCommandid() const { return commandid_; }

private:
    std::string commandid_;
};

class ISubject {
public:
    ISubject() = default;
    // A copy holds its own counts on the same bridges, so both notify the same observers.
    ISubject(const ISubject& other);
    ISubject& operator=(const ISubject& other);
    virtual ~ISubject();

    // Appends o unless it is already listed; null is ignored.
    virtual void addObserver(IObserver* o);
    // Adds every live observer of other, in its order; dead entries are not copied.
    virtual void addObserver(const ISubject& other);
    // Removes the first entry whose live object is o: 1 when removed (also for null), 0 when
    // absent.
    virtual int delObserver(IObserver* o);
    int hasObserver(IObserver* o) const;

    // Calls fn(X&) on each live observer that implements X, in registration order.
    //
    // Observers may change the list while they are called. One removed during the notification
    // (delObserver, or its destruction) is not called afterwards in it; one added during it waits
    // for the next notification; nested notifications see the same rules. The walk copies nothing:
    // a removal leaves an empty slot, and the outermost notification closes the gaps when it ends.
    // When the subject itself is destroyed by an observer, the notification stops there.
    template <typename X, typename Fn>
    void Notify(Fn&& fn) const {
        NotifyScope scope(*this);
        const size_t end = entries_.size();
        for (size_t i = 0; scope.SubjectAlive() && i < end && i < entries_.size(); ++i) {
            if (X* observer = LiveAs<X>(entries_[i])) {
                fn(*observer);
            }
        }
    }

    // The live observers that implement X, in registration order.
    template <typename X>
    std::vector<X*> ObserversOf() const {
        std::vector<X*> found;
        for (SEntry& entry : entries_) {
            if (X* observer = LiveAs<X>(entry)) {
                found.push_back(observer);
            }
        }
        return found;
    }

    // Number of entries, dead ones included (a dead entry stays until the subject is destroyed or
    // assigned).
    size_t EntryCount() const { return entries_.size() - removed_; }

private:
    // One running notification, on the notifier's stack. The scopes of a subject form a chain from
    // the innermost; the subject's destructor marks them all, so that none touches it again.
    class NotifyScope {
    public:
        explicit NotifyScope(const ISubject& subject);
        ~NotifyScope();
        NotifyScope(const NotifyScope&) = delete;
        NotifyScope& operator=(const NotifyScope&) = delete;

        bool SubjectAlive() const { return subject_ != nullptr; }

    private:
        friend class ISubject;
        const ISubject* subject_;
        NotifyScope* outer_;
    };

    // One registered observer: its bridge (null once removed during a notification), the observer
    // as it registered, and the last interface it was asked for with the pointer found.
    struct SEntry {
        RefPtr<RefBridge> Bridge;
        IObserver* Observer = nullptr;
        const void* Interface = nullptr;
        void* As = nullptr;
    };

    template <typename X>
    static const void* InterfaceKey() {
        static const char key = 0;
        return &key;
    }

    // The entry's object as an X, or null for an empty slot, a dead object or another interface.
    // The cast is made once per entry and interface; the object cannot change while it lives.
    template <typename X>
    static X* LiveAs(SEntry& entry) {
        if (!entry.Bridge || entry.Bridge->target() == nullptr) {
            return nullptr;
        }
        if (entry.Interface != InterfaceKey<X>()) {
            entry.As = dynamic_cast<X*>(entry.Observer);
            entry.Interface = InterfaceKey<X>();
        }
        return static_cast<X*>(entry.As);
    }
    static IObserver* LiveObject(const SEntry& entry) {
        return entry.Bridge && entry.Bridge->target() != nullptr ? entry.Observer : nullptr;
    }

    // Takes out the empty slots that removals during notifications left.
    void Compact() const;

    // Mutable: a notification, itself const, closes the gaps that removals left during it.
    mutable std::vector<SEntry> entries_;  // null bridge: removed during a notification
    mutable size_t removed_ = 0;           // null slots in entries_
    mutable int notify_depth_ = 0;         // notifications running on this subject
    mutable NotifyScope* innermost_ = nullptr;
};

}  // namespace qvEngine
