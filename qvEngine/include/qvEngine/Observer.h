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
    ISubject(const ISubject&) = default;
    ISubject& operator=(const ISubject&) = default;
    virtual ~ISubject();

    // Appends o unless it is already listed; null is ignored.
    virtual void addObserver(IObserver* o);
    // Adds every live observer of other, in its order; dead entries are not copied.
    virtual void addObserver(const ISubject& other);
    // Removes the first entry whose live object is o: 1 when removed (also for null), 0 when absent.
    virtual int delObserver(IObserver* o);
    int hasObserver(IObserver* o) const;

    // Calls fn(X&) on each live observer that implements X, in registration order. The walk goes
    // over a snapshot of the entries, so an observer may add or remove observers, destroy itself or
    // others, or destroy the subject while it is being notified: observers that died meanwhile are
    // skipped, and the subject is not touched after the walk has begun.
    template <typename X, typename Fn>
    void Notify(Fn&& fn) const {
        const std::vector<RefPtr<RefBridge>> snapshot = entries_;
        for (const RefPtr<RefBridge>& entry : snapshot) {
            if (X* observer = dynamic_cast<X*>(LiveObject(entry.get()))) {
                fn(*observer);
            }
        }
    }

    // The live observers that implement X, in registration order.
    template <typename X>
    std::vector<X*> ObserversOf() const {
        std::vector<X*> found;
        for (const RefPtr<RefBridge>& entry : entries_) {
            if (X* observer = dynamic_cast<X*>(LiveObject(entry.get()))) {
                found.push_back(observer);
            }
        }
        return found;
    }

    // Number of entries, dead ones included (a dead entry stays until the subject is destroyed or
    // assigned).
    size_t EntryCount() const { return entries_.size(); }

private:
    static IObserver* LiveObject(const RefBridge* bridge);

    std::vector<RefPtr<RefBridge>> entries_;
};

}  // namespace qvEngine
