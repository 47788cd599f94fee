#include "InstrumentIndex.h"

namespace market {

void CInstrumentIndex::Build() {
    size_t capacity = 16;
    while (capacity < 2 * (subscribed_.size() + all_.size())) {
        capacity *= 2;
    }
    slots_.assign(capacity, SSlot{});
    mask_ = capacity - 1;
    entries_.clear();
    entries_.reserve(subscribed_.size() + all_.size());
    for (const InstrumentMap* map : {&subscribed_, &all_}) {
        for (const auto& [code, instrument] : *map) {
            if (!instrument) {
                continue;
            }
            SSlot& slot = Probe(instrument->id);
            if (slot.Entry == 0) {  // the first instrument with the number keeps it
                entries_.push_back(SEntry{code, instrument, nullptr, {}});
                slot =
                    SSlot{instrument->id, static_cast<uint32_t>(entries_.size()), instrument.get()};
            }
        }
    }
    subscribed_size_ = subscribed_.size();
    all_size_ = all_.size();
    built_ = true;
}

}  // namespace market
