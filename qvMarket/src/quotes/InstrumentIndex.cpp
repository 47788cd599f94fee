#include "InstrumentIndex.h"

namespace market {

void CInstrumentIndex::Build() {
    size_t capacity = 16;
    while (capacity < 2 * (subscribed_.size() + all_.size())) {
        capacity *= 2;
    }
    slots_.assign(capacity, SEntry{});
    mask_ = capacity - 1;
    for (const InstrumentMap* map : {&subscribed_, &all_}) {
        for (const auto& [code, instrument] : *map) {
            if (!instrument) {
                continue;
            }
            SEntry* slot = Probe(instrument->id);
            if (!slot->Used) {  // the first instrument with the number keeps it
                *slot = SEntry{true, instrument->id, code, instrument, nullptr};
            }
        }
    }
    subscribed_size_ = subscribed_.size();
    all_size_ = all_.size();
    built_ = true;
}

// The slot of the number, or the free slot where it would go (the table is never full).
CInstrumentIndex::SEntry* CInstrumentIndex::Probe(int id) {
    for (size_t at = Slot(id);; at = (at + 1) & mask_) {
        SEntry& slot = slots_[at];
        if (!slot.Used || slot.Id == id) {
            return &slot;
        }
    }
}

CInstrumentIndex::SEntry* CInstrumentIndex::Find(int id) {
    if (Stale()) {
        Build();
    }
    SEntry* entry = Probe(id);
    if (entry->Used && (entry->Instrument->id != id || entry->Instrument->referenceCount() <= 1)) {
        Build();  // the record was changed in place or left its map
        entry = Probe(id);
    }
    return entry->Used ? entry : nullptr;
}

}  // namespace market
