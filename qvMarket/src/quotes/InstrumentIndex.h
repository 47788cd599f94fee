// Instrument numbers to codes, for the quote decoder (a look-up per tick). It answers as a walk
// of the subscribed instruments and then of all instruments (each in code order) would: the first
// instrument carrying the number wins.
//
// The index is built on first use and again after Invalidate (the node calls it whenever it
// replaces a map), when either map has changed size (an entry added or removed through the maps'
// getters), and when the instrument it finds no longer carries the number or is no longer held by
// anyone but the index (taken out of its map). An entry also remembers the session cursor of its
// code once the decoder has looked it up (cursors are never dropped, so the pointer stays good).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SessionMinute.h"
#include "qvEngine/nodes/qvMarket.h"

namespace market {

class CInstrumentIndex {
public:
    struct SEntry {
        bool Used = false;
        int Id = 0;
        std::string Code;
        qvEngine::RefPtr<SInstrument> Instrument;  // keeps the record that was indexed alive
        SSessionCursor* Cursor = nullptr;
    };

    CInstrumentIndex(const InstrumentMap& subscribed, const InstrumentMap& all)
        : subscribed_(subscribed), all_(all) {}

    void Invalidate() { built_ = false; }
    // The entry of the first instrument with the number; null when none has it.
    SEntry* Find(int id);

private:
    void Build();
    SEntry* Probe(int id);
    bool Stale() const {
        return !built_ || subscribed_.size() != subscribed_size_ || all_.size() != all_size_;
    }
    // Every bit of the number reaches the low bits the mask keeps (numbers a power of two apart
    // would otherwise share a slot chain).
    size_t Slot(int id) const {
        uint32_t h = static_cast<uint32_t>(id);
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        return h & mask_;
    }

    const InstrumentMap& subscribed_;
    const InstrumentMap& all_;
    std::vector<SEntry> slots_;  // open addressing, linear probing; size a power of two
    size_t mask_ = 0;
    size_t subscribed_size_ = 0;
    size_t all_size_ = 0;
    bool built_ = false;
};

}  // namespace market
