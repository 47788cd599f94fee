// Storage for a process-wide object that is constructed on first use and never destroyed, so that
// code running during process exit (static destructors of modules, other threads) never meets a
// destroyed dispatcher or log. The operating system reclaims its descriptors and memory.
#pragma once

#include <new>
#include <utility>

namespace qvEngine {

template <typename T>
class NoDestructor {
public:
    template <typename... Args>
    explicit NoDestructor(Args&&... args) {
        new (storage_) T(std::forward<Args>(args)...);
    }
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;

    T* get() { return std::launder(reinterpret_cast<T*>(storage_)); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace qvEngine
