// One market tick and the per-instrument running sums of the real-time quote decoder.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "qvEngine/RefObj.h"

// Type values of SMarketInfo.
enum : int {
    MARKET_INFO_REALTIME = 1309,  // decoded from the real-time link
    MARKET_INFO_RECENT = 1313,    // from the recent-tick query
};

struct SMarketInfo : public qvEngine::RefObj {
    ~SMarketInfo() override;

    int64_t Time = 0;     // seconds of the action day and the tick's time text, read as UTC
    int64_t BarTime = 0;  // minute the bar series assign the tick to; 0: its own minute
    uint32_t TradingDay = 0;
    std::string Code;
    int MarkerSet = -1;
    int64_t LastPrice = 0;
    int64_t HighPrice = 0;
    int64_t LowPrice = 0;
    int64_t PreSettlementPrice = 0;
    int64_t PreClosePrice = 0;
    int64_t OpenPrice = 0;
    int64_t UpperLimitPrice = 0;
    int64_t LowerLimitPrice = 0;
    int LevelCount = 1;
    int64_t BidPrice[5] = {-1, -1, -1, -1, -1};
    int BidVolume[5] = {-1, -1, -1, -1, -1};
    int64_t AskPrice[5] = {-1, -1, -1, -1, -1};
    int AskVolume[5] = {-1, -1, -1, -1, -1};
    int64_t OpenInterest = 0;
    uint32_t VolumeDelta = 0;
    uint32_t Volume = 0;
    int64_t Turnover = 0;
    int64_t TurnoverDelta = 0;
    int Type = 0;
};

// The cumulative values of the last stored tick of one instrument.
struct STickBase {
    int64_t Turnover = 0;
    int64_t Volume = 0;
    uint32_t TradingDay = 0;
};

// The tick bases of one real-time link by instrument code, handed to the market node with every
// quote packet: the node creates and updates the entries, the link only creates it empty, removes
// codes and empties it.
//
// The node may keep the address of an entry from one packet to the next instead of looking its
// code up again. Adding entries moves none, but removing or emptying may free one, so every
// removal, emptying and assignment gives the map a new Generation (unique in the process, so a
// new map at an old one's address never matches a generation taken from the old one): a kept
// address is good while the map's generation is the one it was taken under. The node may also keep
// a copy of what it last wrote to an entry (through Find and Add, which are the node's own): every
// other write goes through operator[], which renews the generation as well, and the entries are
// otherwise read only.
class DecoderState {
public:
    using Map = std::unordered_map<std::string, STickBase>;

    DecoderState() : generation_(NextGeneration()) {}
    DecoderState(const DecoderState& other) : map_(other.map_), generation_(NextGeneration()) {}
    DecoderState& operator=(const DecoderState& other) {
        map_ = other.map_;
        generation_ = NextGeneration();
        return *this;
    }

    uint64_t Generation() const { return generation_; }

    size_t size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }
    size_t count(const std::string& code) const { return map_.count(code); }
    const STickBase& at(const std::string& code) const { return map_.at(code); }
    Map::const_iterator find(const std::string& code) const { return map_.find(code); }
    Map::const_iterator begin() const { return map_.begin(); }
    Map::const_iterator end() const { return map_.end(); }

    // The entry of a code, made at zero when missing, to be written now: the node's copies of the
    // entries are not to be trusted after it (the reference is not to be kept).
    STickBase& operator[](const std::string& code) {
        generation_ = NextGeneration();
        return map_[code];
    }
    // The node's: the entry of a code, or null.
    STickBase* Find(const std::string& code) {
        auto it = map_.find(code);
        return it != map_.end() ? &it->second : nullptr;
    }
    // The node's: makes the entry of a code that has none; the existing one otherwise.
    STickBase& Add(const std::string& code, const STickBase& base) {
        return map_.try_emplace(code, base).first->second;
    }

    size_t erase(const std::string& code) {
        generation_ = NextGeneration();
        return map_.erase(code);
    }
    void clear() {
        generation_ = NextGeneration();
        map_.clear();
    }

private:
    static uint64_t NextGeneration();

    Map map_;
    uint64_t generation_;
};
