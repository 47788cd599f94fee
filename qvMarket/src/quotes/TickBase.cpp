#include "TickBase.h"

#include <limits>

namespace market {

int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t out;
    if (!__builtin_sub_overflow(a, b, &out)) {
        return out;
    }
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

ETickBase ApplyTickBase(DecoderState& bases,
                        const std::string& code,
                        SBaseCache& cache,
                        SMarketInfo& tick) {
    tick.VolumeDelta = 0;
    tick.TurnoverDelta = 0;
    STickBase* found = cache.Generation == bases.Generation() ? cache.Base : bases.Find(code);
    if (found == nullptr) {
        cache = {bases.Generation(),
                 &bases.Add(code, STickBase{tick.Turnover, tick.Volume, tick.TradingDay})};
        return ETickBase::kStore;
    }
    cache = {bases.Generation(), found};
    STickBase& base = *found;
    if (tick.TradingDay != 0 && tick.TradingDay < base.TradingDay) {
        return ETickBase::kEarlierDay;  // a late tick of a day already left behind
    }
    if (base.TradingDay != tick.TradingDay) {
        base.Volume = base.TradingDay != 0 ? 0 : tick.Volume;
        base.Turnover = base.TradingDay != 0 ? 0 : tick.Turnover;
        base.TradingDay = tick.TradingDay;
    }
    const int64_t volume = tick.Volume;
    // A volume of 0 after trades of the day is below the base too: it is dropped, not a reset.
    if (volume < base.Volume) {
        return ETickBase::kBackwards;
    }
    if (volume != 0) {
        // The base's volume came from an earlier tick, so the difference fits in 32 bits.
        tick.VolumeDelta = static_cast<uint32_t>(SaturatingSub(volume, base.Volume));
        tick.TurnoverDelta = SaturatingSub(tick.Turnover, base.Turnover);
    }
    base = {tick.Turnover, volume, tick.TradingDay};
    return ETickBase::kStore;
}

}  // namespace market
