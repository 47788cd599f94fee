// Instrument numbers to codes, for the quote decoder (a look-up per tick). It answers as a walk
// of the subscribed instruments and then of all instruments (each in code order) would: the first
// instrument carrying the number wins.
//
// The index is built on first use and again after Invalidate (the node calls it whenever it
// replaces a map), when either map has changed size (an entry added or removed through the maps'
// getters), and when the instrument it finds no longer carries the number or is no longer held by
// anyone but the index (taken out of its map).
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "qvEngine/nodes/qvMarket.h"

namespace market {

class CInstrumentIndex {
public:
    CInstrumentIndex(const InstrumentMap& subscribed, const InstrumentMap& all)
        : subscribed_(subscribed), all_(all) {}

    void Invalidate() { built_ = false; }
    // The code of the first instrument with the number; null when none has it.
    const std::string* Find(int id);

private:
    struct SEntry {
        std::string Code;
        qvEngine::RefPtr<SInstrument> Instrument;  // keeps the record that was indexed alive
    };

    void Build();
    bool Stale() const {
        return !built_ || subscribed_.size() != subscribed_size_ || all_.size() != all_size_;
    }

    const InstrumentMap& subscribed_;
    const InstrumentMap& all_;
    std::unordered_map<int, SEntry> by_id_;
    size_t subscribed_size_ = 0;
    size_t all_size_ = 0;
    bool built_ = false;
};

}  // namespace market
