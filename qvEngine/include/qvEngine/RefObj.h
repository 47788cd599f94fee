// Intrusive reference counting for shared records and command objects.
//
// A new object starts at count 0: the first RefPtr that takes it brings it to 1, and the release of
// the last one deletes it. The count is a plain integer: a counted object is used from one thread
// at a time.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace qvEngine {

class RefObj {
public:
    RefObj() = default;
    // A copy never inherits the count, and assignment leaves the target's count alone.
    RefObj(const RefObj&) : count_(0) {}
    RefObj& operator=(const RefObj&) { return *this; }

    void ref() const { ++count_; }
    // Drops one count; deletes the object when the count reaches 0 or below.
    void unref() const {
        if (--count_ <= 0) {
            delete this;
        }
    }
    // Drops one count and never deletes: hands an object over without destroying it at zero.
    void unref_nodelete() const { --count_; }
    int32_t referenceCount() const { return count_; }

protected:
    virtual ~RefObj();

private:
    mutable int32_t count_ = 0;
};

// Counted pointer over a RefObj.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) { Acquire(p_); }
    RefPtr(const RefPtr& o) : p_(o.p_) { Acquire(p_); }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) {
        Acquire(p_);
    }
    ~RefPtr() { Release(p_); }

    RefPtr& operator=(const RefPtr& o) { return Assign(o.p_); }
    RefPtr& operator=(T* p) { return Assign(p); }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = std::exchange(p_, std::exchange(o.p_, nullptr));
            Release(old);
        }
        return *this;
    }

    void reset() { Assign(nullptr); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* p) const { return p_ == p; }

private:
    // The new pointer is referenced before the old one is released, so that assigning a pointer
    // reachable only through the old one is safe; assigning the held pointer changes nothing.
    RefPtr& Assign(T* p) {
        if (p != p_) {
            Acquire(p);
            T* old = std::exchange(p_, p);
            Release(old);
        }
        return *this;
    }
    static void Acquire(T* p) {
        if (p) {
            p->ref();
        }
    }
    static void Release(T* p) {
        if (p) {
            p->unref();
        }
    }

    T* p_ = nullptr;
};

}  // namespace qvEngine
