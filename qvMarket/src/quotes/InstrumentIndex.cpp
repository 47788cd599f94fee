#include "InstrumentIndex.h"

namespace market {

void CInstrumentIndex::Build() {
    by_id_.clear();
    by_id_.reserve(subscribed_.size() + all_.size());
    for (const InstrumentMap* map : {&subscribed_, &all_}) {
        for (const auto& [code, instrument] : *map) {
            if (instrument) {
                by_id_.try_emplace(instrument->id, SEntry{code, instrument});
            }
        }
    }
    subscribed_size_ = subscribed_.size();
    all_size_ = all_.size();
    built_ = true;
}

const std::string* CInstrumentIndex::Find(int id) {
    if (Stale()) {
        Build();
    }
    auto it = by_id_.find(id);
    if (it != by_id_.end() &&
        (it->second.Instrument->id != id || it->second.Instrument->referenceCount() <= 1)) {
        Build();  // the record was changed in place or left its map
        it = by_id_.find(id);
    }
    return it != by_id_.end() ? &it->second.Code : nullptr;
}

}  // namespace market
