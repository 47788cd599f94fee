// Cumulative to per-tick figures: each real-time link keeps, per instrument code, the volume,
// turnover and trading day of the last tick it stored, and every new tick of the code gets the
// volume and turnover traded since.
//
// The rules, for a tick of a known instrument with cumulative volume V, turnover T and trading
// day D, and the code's base B (when the link has one):
// - D earlier than B's trading day (D not 0): a late tick of a day already left behind; counting
//   it would start that day again and the next tick of B's day again after it, each with its
//   whole day's volume. It is neither stored nor counted (B stays).
// - B of another trading day: a B of day 0 takes V and T (no delta to tell), any other starts the
//   new day at 0; B then holds day D.
// - V below B's volume on the same trading day: the cumulative volume went backwards; the tick is
//   a bad one and is neither stored nor counted (B stays). A V of 0 after trades that day is the
//   same case: counting it would reset the day and count the day's volume twice at the next tick.
// - Otherwise the tick is stored with VolumeDelta V - B.Volume and TurnoverDelta T - B.Turnover
//   (0 and 0 without a base or when V is 0: the first tick of a code on a link, or the pre-open),
//   and B becomes {T, V, D}.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "qvEngine/market/MarketInfo.h"

namespace market {

enum class ETickBase {
    kStore,
    kBackwards,   // the cumulative volume went backwards: log the tick, store nothing
    kEarlierDay,  // a tick of an earlier trading day than the base's: the same
};

// Where the base of one code was found last: its address in a link's bases, the generation of
// that map it was taken under (0: none) and a copy of what was written there, so that the next
// tick of the code on the same link neither looks its code up nor waits to read the base (the
// copy is written through to the map). Only the node writes the bases between two renewals of
// their generation, and each code's cache is the only writer of its base unless `Shared` (another
// cache has the same code): a shared cache reads the base itself.
struct SBaseCache {
    uint64_t Generation = 0;
    STickBase Copy;
    STickBase* Base = nullptr;
    bool Shared = false;
};

// Sets the tick's deltas from the base of `code` and updates the base of a tick to store. `cache`
// belongs to the code: it is used while good and kept up to date.
ETickBase ApplyTickBase(DecoderState& bases,
                        const std::string& code,
                        SBaseCache& cache,
                        SMarketInfo& tick);

// a - b, held at the 64-bit limits instead of overflowing.
inline int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t out;
    if (!__builtin_sub_overflow(a, b, &out)) {
        return out;
    }
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace market
