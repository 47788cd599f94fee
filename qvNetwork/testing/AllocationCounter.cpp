#include "AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
std::atomic<size_t> g_liveBytes{0};
std::atomic<size_t> g_peakBytes{0};

void* Allocate(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size ? size : 1);
    if (p != nullptr) {
        const size_t live =
            g_liveBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) +
            malloc_usable_size(p);
        size_t peak = g_peakBytes.load(std::memory_order_relaxed);
        while (live > peak &&
               !g_peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
        }
    }
    return p;
}

void Release(void* p) {
    if (p != nullptr) {
        g_liveBytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
        std::free(p);
    }
}
}  // namespace

long qvNetTest::AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

size_t qvNetTest::LiveBytes() {
    return g_liveBytes.load(std::memory_order_relaxed);
}

size_t qvNetTest::PeakBytes() {
    return g_peakBytes.load(std::memory_order_relaxed);
}

void qvNetTest::ResetPeakBytes() {
    g_peakBytes.store(g_liveBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

// The replacements take memory from malloc, so free is their matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
    if (void* p = Allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, size_t) noexcept {
    Release(p);
}
