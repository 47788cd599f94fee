// Instrument numbers to codes, for the quote decoder (a look-up per tick). It answers as a walk
// of the subscribed instruments and then of all instruments (each in code order) would: the first
// instrument carrying the number wins.
//
// The index is built on first use and again after Invalidate (the node calls it whenever it
// replaces a map), when either map has changed size (an entry added or removed through the maps'
// getters), and when the instrument it finds no longer carries the number or is no longer held by
// anyone but the index (taken out of its map). An entry also remembers what the decoder found for
// its code: the session cursor (cursors are never dropped, so the pointer stays good) with a copy
// of its last minute, and where the code's tick base lies on the link that fed it last with a copy
// of it. Copies are kept only while the code has one entry (two instruments numbered differently
// under one code share the base and the cursor: their entries read those themselves).
//
// The table a look-up walks is compact (16 bytes a slot: the number, its entry's place and its
// instrument), so that the slots of a few thousand instruments stay in the processor's nearer
// caches and a look-up waits for one line of the table and then for its entry and its instrument
// at once; an entry fills two cache lines, what every tick reads first.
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
    struct alignas(128) SEntry {
        std::string Code;
        SBaseCache Base;                           // Base.Shared: another entry has the code
        qvEngine::RefPtr<SInstrument> Instrument;  // keeps the record that was indexed alive
        SSessionCursor* Cursor = nullptr;
        int64_t Minute = 0;  // CursorMinute(*Cursor) as this entry last left it; 0: not known
    };

    CInstrumentIndex(const InstrumentMap& subscribed, const InstrumentMap& all)
        : subscribed_(subscribed), all_(all) {}

    void Invalidate() { built_ = false; }
    // The cursors were changed by others than the entries.
    void ForgetMinutes() {
        for (SEntry& entry : entries_) {
            entry.Minute = 0;
        }
    }

    // A look-up waits for memory three times in turn (the slot, then the entry and the instrument,
    // then what the caller reads through the entry). A caller with other work to do meanwhile
    // starts the first two early: Prefetch(id), some work, PrefetchEntry(id), more work, Find(id).
    // They are always inlined: GCC takes a function whose only effect is a prefetch for one
    // without effects, and drops the call.
    [[gnu::always_inline]] void Prefetch(int id) const {
        Fetch(slots_.data() + Place(id));  // the table's start (null) while nothing was built
    }
    [[gnu::always_inline]] void PrefetchEntry(int id) {
        const SSlot* slot = Stale() ? nullptr : &Probe(id);
        const SEntry* entry =
            slot != nullptr && slot->Entry != 0 ? &entries_[slot->Entry - 1] : nullptr;
        Fetch(entry);
        Fetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(entry) + 64));
        Fetch(slot != nullptr ? slot->Instrument : nullptr);
    }

    // The entry of the first instrument with the number; null when none has it.
    SEntry* Find(int id) {
        if (Stale()) {
            Build();
        }
        const SSlot* slot = &Probe(id);
        if (slot->Entry == 0) {
            return nullptr;
        }
        __builtin_prefetch(&entries_[slot->Entry - 1]);  // read while the instrument is checked
        if (slot->Instrument->id != id || slot->Instrument->referenceCount() <= 1) {
            Build();  // the record was changed in place or left its map
            slot = &Probe(id);
            if (slot->Entry == 0) {
                return nullptr;
            }
        }
        return &entries_[slot->Entry - 1];
    }

private:
    struct SSlot {
        int Id = 0;
        uint32_t Entry = 0;                       // 1 + the entry's place in entries_; 0: free
        const SInstrument* Instrument = nullptr;  // the entry's, held by it
    };

    // Fetching an address is never a fault, whatever lies there (null included).
    [[gnu::always_inline]] static void Fetch(const void* address) { __builtin_prefetch(address); }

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
