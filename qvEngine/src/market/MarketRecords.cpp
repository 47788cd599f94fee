#include <atomic>

#include "qvEngine/market/Instrument.h"
#include "qvEngine/market/KLineRecords.h"
#include "qvEngine/market/MarketInfo.h"
#include "qvEngine/nodes/IKLineData.h"

SMarketInfo::~SMarketInfo() = default;
SInstrument::~SInstrument() = default;
SVariety::~SVariety() = default;
SKLineData::~SKLineData() = default;
IKLineData::~IKLineData() = default;

uint64_t DecoderState::NextGeneration() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
