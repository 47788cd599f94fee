#include "InstrumentIndex.h"

#include <string_view>
#include <unordered_map>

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
                SEntry& entry = entries_.emplace_back();
                entry.Code = code;
                entry.Instrument = instrument;
                slot =
                    SSlot{instrument->id, static_cast<uint32_t>(entries_.size()), instrument.get()};
            }
        }
    }
    // A code can be in both maps under two numbers.
    std::unordered_map<std::string_view, SEntry*> byCode;
    byCode.reserve(entries_.size());
    for (SEntry& entry : entries_) {
        auto [first, added] = byCode.try_emplace(entry.Code, &entry);
        if (!added) {
            first->second->Base.Shared = true;
            entry.Base.Shared = true;
        }
    }
    subscribed_size_ = subscribed_.size();
    all_size_ = all_.size();
    built_ = true;
}

}  // namespace market
