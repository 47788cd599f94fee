// A K-line (bar) series of one instrument or continuous contract, kept by the market node: a
// minute store and a day store, each ordered by time with the newest bar at the lowest index
// ("first") and the oldest at the highest ("last"), and the snapshot of the latest tick.
//
// Indexes are the stores' own 32-bit numbers around a fixed centre; 0 is never a valid index and
// is what the index getters answer for an empty store or an unknown day. A bar getter answers the
// all-zero bar for an index outside the store. Main thread only.
#pragma once

#include <cstdint>

#include "qvEngine/market/KLineRecords.h"

class IKLineData {
public:
    virtual SKLineKey GetKey() = 0;
    // Empties both stores; the tick snapshot and the pre-settlement prices stay.
    virtual void Clear() = 0;
    // Trading day of the oldest / newest day bar; 0 when empty.
    virtual uint32_t GetLastDay() = 0;
    virtual uint32_t GetFirstDay() = 0;
    // The newest stored trading day below day / the oldest above it; 0 when none.
    virtual uint32_t FindDayBelow(uint32_t day) = 0;
    virtual uint32_t FindDayAbove(uint32_t day) = 0;
    virtual int AddIndex(int a, int b) = 0;
    virtual int SubIndex(int a, int b) = 0;
    // Index of the oldest / newest day bar; 0 when empty.
    virtual uint32_t GetDayLast() = 0;
    virtual uint32_t GetDayFirst() = 0;
    virtual SKLineBar* GetDayBar(uint32_t index) = 0;
    // Index of the oldest minute bar, of the oldest minute bar of a trading day, of the newest and
    // of the newest of a trading day; 0 when there is none.
    virtual uint32_t GetMinLast() = 0;
    virtual uint32_t GetMinLastOfDay(uint32_t day) = 0;
    virtual uint32_t GetMinFirst() = 0;
    virtual uint32_t GetMinFirstOfDay(uint32_t day) = 0;
    virtual SKLineBar* GetMinBar(uint32_t index) = 0;
    // The latest tick's price when positive, else the newest minute bar's close, else the newest
    // day bar's close, else 0.
    virtual int64_t GetLastPrice() = 0;
    // The latest tick's volume when positive, else the newest minute bar's volume, else 0.
    virtual int64_t GetLastVolume() = 0;
    // Depth of the latest tick, level 0..4 (0 outside, and for levels the tick did not carry).
    virtual int64_t GetBidPrice(int level) = 0;
    virtual int64_t GetAskPrice(int level) = 0;
    virtual int64_t GetUpLimitPrice() = 0;
    virtual int64_t GetDownLimitPrice() = 0;
    // The pre-settlement price a tick of that trading day carried; else the settlement of the day
    // bar before it (the oldest day's own open); 0 when the day is not stored.
    virtual int64_t GetPreSettlementPrice(uint32_t day) = 0;

protected:
    // Not a node: owners release the implementing object, never delete through this interface.
    virtual ~IKLineData();
};
