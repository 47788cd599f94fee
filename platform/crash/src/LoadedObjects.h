// The program's loaded objects (the program, its libraries, modules loaded later) with their load
// addresses and build ids, collected outside the fault handler into a fixed table that the handler
// reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crashKit {

struct SLoadedObject {
    uintptr_t Base = 0;  // the object's load bias: an address minus Base is its file address
    uintptr_t Low = 0;   // first and one past the last byte of its loaded segments
    uintptr_t High = 0;
    uint8_t BuildIdSize = 0;
    uint8_t BuildId[32] = {};
    char Path[256] = {};
};

inline constexpr size_t kMaxLoadedObjects = 512;

struct SLoadedObjects {
    size_t Count = 0;
    SLoadedObject Objects[kMaxLoadedObjects];
};

// Collects the table anew (outside a handler: takes the loader's lock).
void CollectLoadedObjects();

// The table last collected (async-signal-safe).
const SLoadedObjects& LoadedObjects();

// The object that holds address, or null.
const SLoadedObject* ObjectAt(const SLoadedObjects& objects, uintptr_t address);

}  // namespace crashKit
