// Binary quote records for tests, written field by field (little-endian) from a description.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace market::test {

struct SQuoteSpec {
    uint32_t TradingDay = 20240305;
    uint32_t ActionDay = 20240305;
    std::string Time = "09:30:01.500";  // up to 12 bytes; shorter texts are NUL-padded
    uint32_t InstrumentNo = 1;
    int32_t LastPrice = 3500;
    int32_t HighPrice = 3510;
    int32_t LowPrice = 3490;
    int32_t OpenInterest = 1200;
    int64_t Turnover = 0;
    int32_t Marker = -1;
    uint32_t Volume = 0;
    int32_t PreSettlementPrice = 3495;
    int32_t PreClosePrice = 3494;
    int32_t OpenPrice = 3496;
    int32_t UpperLimitPrice = 3800;
    int32_t LowerLimitPrice = 3200;
    int16_t LevelCount = 1;
    // Written as given, whatever LevelCount says: {bid, bid volume, ask, ask volume}.
    std::vector<std::array<int32_t, 4>> Levels = {{3499, 10, 3501, 20}};
};

inline std::string QuoteBytes(const SQuoteSpec& q) {
    std::string out(82 + 16 * q.Levels.size(), '\0');
    auto put = [&out](size_t at, const auto& value) {
        std::memcpy(out.data() + at, &value, sizeof value);  // the test hosts are little-endian
    };
    put(0, uint32_t{0x01020304});
    put(4, q.TradingDay);
    put(8, q.ActionDay);
    std::memcpy(out.data() + 12, q.Time.data(), std::min<size_t>(q.Time.size(), 12));
    put(24, q.InstrumentNo);
    put(28, q.LastPrice);
    put(32, q.HighPrice);
    put(36, q.LowPrice);
    put(40, q.OpenInterest);
    put(44, q.Turnover);
    put(52, q.Marker);
    put(56, q.Volume);
    put(60, q.PreSettlementPrice);
    put(64, q.PreClosePrice);
    put(68, q.OpenPrice);
    put(72, q.UpperLimitPrice);
    put(76, q.LowerLimitPrice);
    put(80, q.LevelCount);
    for (size_t k = 0; k < q.Levels.size(); ++k) {
        for (size_t f = 0; f < 4; ++f) {
            put(82 + 16 * k + 4 * f, q.Levels[k][f]);
        }
    }
    return out;
}

}  // namespace market::test
