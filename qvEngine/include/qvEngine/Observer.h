// The observer pattern. A subject holds weak references to its observers (no duplicates, in order
// of first registration); a notifier calls, on each live observer of the wanted interface, that
// interface's Update. Observers, subjects and their lists are used on one thread and take no lock.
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
            if (X* observer = LiveAs<X>(entries_[i].get())) {
                fn(*observer);
            }
        }
    }

    // The live observers that implement X, in registration order.
    template <typename X>
    std::vector<X*> ObserversOf() const {
        std::vector<X*> found;
        for (const RefPtr<RefBridge>& entry : entries_) {
            if (X* observer = LiveAs<X>(entry.get())) {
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

    // The entry's object as an X, or null for an empty slot, a dead object or another interface.
    template <typename X>
    static X* LiveAs(const RefBridge* bridge) {
        SafObj* target = bridge ? bridge->target() : nullptr;
        return target ? dynamic_cast<X*>(target) : nullptr;
    }
    static IObserver* LiveObject(const RefBridge* bridge) { return LiveAs<IObserver>(bridge); }

    // Takes out the empty slots that removals during notifications left.
    void Compact() const;

    // Mutable: a notification, itself const, closes the gaps that removals left during it.
    mutable std::vector<RefPtr<RefBridge>> entries_;  // null: removed during a notification
    mutable size_t removed_ = 0;                      // null slots in entries_
    mutable int notify_depth_ = 0;                    // notifications running on this subject
    mutable NotifyScope* innermost_ = nullptr;
};

}  // namespace qvEngine
