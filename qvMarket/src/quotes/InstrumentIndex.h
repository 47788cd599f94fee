// Instrument numbers to codes, for the quote decoder (a look-up per tick). It answers as a walk
// of the subscribed instruments and then of all instruments (each in code order) would: the first
// instrument carrying the number wins.
//
// The index is built on first use and again after Invalidate (the node calls it whenever it
// replaces a map), when either map has changed size (an entry added or removed through the maps'
// getters), and when the instrument it finds no longer carries the number or is no longer held by
// anyone but the index (taken out of its map). An entry also remembers what the decoder found for
// its code: the session cursor (cursors are never dropped, so the pointer stays good) and where
// the code's tick base lies on the link that fed it last.
//
// The table a look-up walks is compact (8 bytes a slot, the number and its entry's place), so
// the slots of a few thousand instruments stay in the processor's nearer caches; the entries
// themselves lie apart in their own array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SessionMinute.h"
#include "TickBase.h"
#include "qvEngine/nodes/qvMarket.h"

namespace market {

class CInstrumentIndex {
public:
    struct SEntry {
        int Id = 0;
        std::string Code;
        qvEngine::RefPtr<SInstrument> Instrument;  // keeps the record that was indexed alive
        SSessionCursor* Cursor = nullptr;
        SBaseCache Base;
    };

    CInstrumentIndex(const InstrumentMap& subscribed, const InstrumentMap& all)
        : subscribed_(subscribed), all_(all) {}

    void Invalidate() { built_ = false; }
    // The entry of the first instrument with the number; null when none has it.
    SEntry* Find(int id) {
        if (Stale()) {
            Build();
        }
        SEntry* entry = Lookup(id);
        if (entry != nullptr &&
            (entry->Instrument->id != id || entry->Instrument->referenceCount() <= 1)) {
            Build();  // the record was changed in place or left its map
            entry = Lookup(id);
        }
        return entry;
    }

private:
    struct SSlot {
        int Id = 0;
        uint32_t Entry = 0;  // 1 + the entry's place in entries_; 0: a free slot
    };

    void Build();
    // The slot of the number, or the free slot where it would go (the table is never full).
    SSlot& Probe(int id) {
        for (size_t at = Place(id);; at = (at + 1) & mask_) {
            SSlot& slot = slots_[at];
            if (slot.Entry == 0 || slot.Id == id) {
                return slot;
            }
        }
    }
    SEntry* Lookup(int id) {
        const SSlot& slot = Probe(id);
        return slot.Entry != 0 ? &entries_[slot.Entry - 1] : nullptr;
    }
    bool Stale() const {
        return !built_ || subscribed_.size() != subscribed_size_ || all_.size() != all_size_;
    }
    // Every bit of the number reaches the low bits the mask keeps (numbers a power of two apart
    // would otherwise share a slot chain).
    size_t Place(int id) const {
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
    std::vector<SSlot> slots_;  // open addressing, linear probing; size a power of two
    std::vector<SEntry> entries_;
    size_t mask_ = 0;
    size_t subscribed_size_ = 0;
    size_t all_size_ = 0;
    bool built_ = false;
};

}  // namespace market
