#include "TickBase.h"

namespace market {

ETickBase ApplyTickBase(DecoderState& bases,
                        const std::string& code,
                        SBaseCache& cache,
                        SMarketInfo& tick) {
    tick.VolumeDelta = 0;
    tick.TurnoverDelta = 0;
    const uint64_t generation = bases.Generation();
    STickBase* at = nullptr;
    STickBase base;
    if (cache.Generation == generation) {
        at = cache.Base;
        base = cache.Shared ? *at : cache.Copy;
    } else {
        at = bases.Find(code);
        if (at == nullptr) {
            at = &bases.Add(code, STickBase{tick.Turnover, tick.Volume, tick.TradingDay});
            cache.Generation = generation;
            cache.Base = at;
            cache.Copy = *at;
            return ETickBase::kStore;
        }
        base = *at;
    }
    // The base as it leaves this tick, in the map and in the copy.
    auto keep = [&](ETickBase result) {
        *at = base;
        cache.Generation = generation;
        cache.Base = at;
        cache.Copy = base;
        return result;
    };
    if (tick.TradingDay != 0 && tick.TradingDay < base.TradingDay) {
        return keep(ETickBase::kEarlierDay);  // a late tick of a day already left behind
    }
    if (base.TradingDay != tick.TradingDay) {
        base.Volume = base.TradingDay != 0 ? 0 : tick.Volume;
        base.Turnover = base.TradingDay != 0 ? 0 : tick.Turnover;
        base.TradingDay = tick.TradingDay;
    }
    const int64_t volume = tick.Volume;
    // A volume of 0 after trades of the day is below the base too: it is dropped, not a reset.
    if (volume < base.Volume) {
        return keep(ETickBase::kBackwards);
    }
    if (volume != 0) {
        // The base's volume came from an earlier tick, so the difference fits in 32 bits.
        tick.VolumeDelta = static_cast<uint32_t>(SaturatingSub(volume, base.Volume));
        tick.TurnoverDelta = SaturatingSub(tick.Turnover, base.Turnover);
    }
    base = {tick.Turnover, volume, tick.TradingDay};
    return keep(ETickBase::kStore);
}

}  // namespace market
