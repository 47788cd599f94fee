// One take-profit or stop-loss leg, attached to an order or kept per position. The strategy module
// owns this record; the fields here are the ones the trading records and the trading module use.
#pragma once

#include <bit>
#include <cstdint>

#include "qvEngine/RefObj.h"
#include "qvEngine/records/SExePrice.h"

struct WinlossStrategy : public qvEngine::RefObj {
    int Type = 0;  // 0 fixed leg, 1 trailing leg
    // The price the stop order is sent at.
    qvEngine::SExePrice PriceSource;
    // Fixed leg: the stop type, 1 price difference, 2 price, 3 percent. Trailing leg: the first
    // level.
    int64_t Mode = 0;
    // The level in fixed-point price units; for stop type 3 the eight bytes of a double
    // fraction (0.05 is 5 percent): copy them with RateToBits / RateFromBits, never convert.
    int64_t Value = 0;
    int Triggered = 0;  // nonzero once the leg has fired
    // Trailing take-profit legs: the peak seen by the server and its time.
    int64_t PeakPrice = 0;
    uint32_t PeakTime = 0;
    // 1 created, 2 a peak answer has arrived, 3 the last peak query failed, 4 a peak query is
    // running.
    int PeakState = 1;

    WinlossStrategy() = default;
    WinlossStrategy(const WinlossStrategy&) = default;
    WinlossStrategy& operator=(const WinlossStrategy&) = default;
    ~WinlossStrategy() override;
};

// The double that a percent leg's Value carries, bit for bit.
inline double RateFromBits(int64_t bits) {
    return std::bit_cast<double>(bits);
}
inline int64_t RateToBits(double rate) {
    return std::bit_cast<int64_t>(rate);
}
