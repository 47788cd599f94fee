// One position with its open lots, and the arithmetic that turns its prices into money.
//
// Prices are fixed point with the instrument's decimals and money is in cents (PriceMath.h); the
// contract multiplier and the decimals come from the market node. An instrument the market node
// does not know has multiplier 0 and decimals -1, so its gains and values are 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qvEngine/RefObj.h"
#include "qvEngine/records/CContract.h"
#include "qvEngine/records/SPos.h"

namespace qvEngine {

struct SPositionInfo : public RefObj {
    // One open lot.
    struct Detail {
        std::string OrderId;     // order that opened the lot
        std::string ContractNo;  // the key Close looks lots up by
        int InitiatorId = -1;    // user who opened it
        int64_t Price = 0;       // open price
        uint32_t Volume = 0;     // lots still open
        int FrozenVolume = 0;    // lots held by pending closing orders
        int64_t Margin = 0;      // cents
        int64_t Commission = 0;  // cents
        uint32_t CreatedAt = 0;
    };

    SPos Pos;
    std::string ProductCode;  // fallback key for the price decimals
    int DecInPrice = -1;
    int FrozenVolume = 0;
    int64_t LastPrice = 0;       // price of the last GrossGain
    int64_t GrossGainValue = 0;  // result of the last GrossGain, cents
    double GainToMargin = 0;     // set by the trading module
    uint32_t FirstOpenTime = 0;
    uint32_t OpenTime = 0;
    std::vector<Detail> Details;  // oldest first as added

    SPositionInfo() = default;
    explicit SPositionInfo(const SPos& pos) : Pos(pos) {}
    SPositionInfo(const SPositionInfo&) = default;
    SPositionInfo& operator=(const SPositionInfo&) = default;
    ~SPositionInfo() override;

    // Appends a copy of the lot.
    void Open(const Detail& lot);
    // Takes the lots named by the contracts out of the position. For each contract the first lot
    // with its number gives up the contract's volume (all of it when the contract asks for more);
    // a lot left empty is removed. Reports the closed volume (every contract's volume, matched or
    // not), the margin and commission released (a partly closed lot gives up its per-lot share
    // times the volume, so released plus kept is always what the lot held) and the gain realised
    // at `price` on each contract's volume.
    void Close(const std::vector<CContract>& contracts,
               int64_t price,
               int& volume,
               int64_t& margin,
               int64_t& commission,
               int64_t& gain);
    bool IsEmpty() const { return Details.empty(); }
    // Open lots, summed.
    uint32_t Volume() const;
    // Volume-weighted average open price in price units; 0 without lots.
    double Cost() const;
    int64_t Margin() const;
    int64_t Commission() const;
    // Floating gain in cents at lastPrice (0 when lastPrice <= 0); stored in LastPrice and
    // GrossGainValue as well.
    int64_t GrossGain(int64_t lastPrice);
    // The same with the instrument's multiplier and price decimals (the product code's when the
    // instrument has none) given by a caller that looked them up once for many positions; margin
    // := Margin(), summed in the same pass over the lots.
    int64_t GrossGain(int64_t lastPrice, int multiplier, int decimals, int64_t& margin);
    // Value of the open lots at their open prices, in cents.
    int64_t GrossCost() const;
};

}  // namespace qvEngine
