// Feeds arbitrary bytes (up to 200) to the market node's quote entry as one record of the
// real-time link. The record is read only within its length: a record shorter than its announced
// depth stores nothing; a stored tick has the levels the record holds (at most 5) and -1 beyond,
// the level count as announced, a volume delta no larger than its volume, and a bar time of 0
// whenever its time cannot be read as a calendar date and time of day.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "MarketNode.h"
#include "MarketResults.h"
#include "TickConsumer.h"
#include "qvEngine/EventLoop.h"

namespace {

constexpr size_t kMaxRecord = 200;

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

int32_t I32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

class CCollector : public qvEngine::IRealTimeMarketsObserver {
public:
    void Update(std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) override {
        got.insert(got.end(), ticks.begin(), ticks.end());
    }
    std::vector<qvEngine::RefPtr<SMarketInfo>> got;
};

struct SHarness {
    SHarness() {
        InstrumentMap subscribed;
        for (int id = 1; id <= 3; ++id) {
            qvEngine::RefPtr<SInstrument> in = new SInstrument;
            in->id = id;
            in->product_code = "rb";
            subscribed["rb241" + std::to_string(id)] = in;
        }
        node.ReplaceInstruments(true, std::move(subscribed));
        market::TradingSigParam signals;
        signals.Code = market::CMD_TRADING_SIGNALS;
        signals.Signals["rb"] = {{0, -3 * 3600},       {1, 2 * 3600 + 1800},  {0, 9 * 3600},
                                 {1, 10 * 3600 + 900}, {0, 10 * 3600 + 1800}, {3, 15 * 3600}};
        node.Update(&signals);
        node.AddRealTimeMarketsObserver(&collector);
    }
    qvMarketImpl node;
    CCollector collector;
    DecoderState bases;
};

SHarness& Harness() {
    static SHarness* harness = new SHarness;
    return *harness;
}

// A time that cannot be a time of day, judged from the bytes alone: fewer than two ':' in the
// text, a date whose month or day is out of range, or a two-digit hour above 23.
bool PlainlyBadTime(const uint8_t* record) {
    const uint32_t day = static_cast<uint32_t>(I32(record + 8));
    const uint32_t month = day % 10000 / 100;
    if (month < 1 || month > 12 || day % 100 < 1 || day % 100 > 31) {
        return true;
    }
    const char* text = reinterpret_cast<const char*>(record + 12);
    const size_t length = strnlen(text, 12);
    int colons = 0;
    for (size_t i = 0; i < length; ++i) {
        colons += text[i] == ':' ? 1 : 0;
    }
    const bool twoDigitHour = length >= 3 && text[0] >= '0' && text[0] <= '9' && text[1] >= '0' &&
                              text[1] <= '9' && text[2] == ':';
    return colons < 2 || (twoDigitHour && (text[0] - '0') * 10 + (text[1] - '0') > 23);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SHarness& h = Harness();
    size = size < kMaxRecord ? size : kMaxRecord;
    // An exact-size copy: a read past the length is a read past the allocation.
    std::unique_ptr<uint8_t[]> record(new uint8_t[size == 0 ? 1 : size]);
    if (size != 0) {
        std::memcpy(record.get(), data, size);
    }
    if (h.bases.size() > 64) {
        h.bases.clear();
    }
    h.node.OnRealMarketData(reinterpret_cast<const char*>(size == 0 ? nullptr : record.get()),
                            static_cast<int>(size), h.bases);
    h.collector.got.clear();
    market::test::ConsumePendingTicks(h.node);
    qvEngine::MainLoop().RunReady();
    Check(h.bases.count("") == 0);
    if (size < 82) {
        Check(h.collector.got.empty());
        return 0;
    }
    int16_t count;
    std::memcpy(&count, record.get() + 80, sizeof count);
    const int levels = count < 0 ? 0 : (count > 5 ? 5 : count);
    if (size < 82 + 16 * static_cast<size_t>(levels)) {
        Check(h.collector.got.empty());
        return 0;
    }
    const uint32_t id = static_cast<uint32_t>(I32(record.get() + 24));
    Check(h.collector.got.size() <= 1);
    if (id < 1 || id > 3) {
        Check(h.collector.got.empty());
    }
    for (const auto& tick : h.collector.got) {
        Check(tick->Type == MARKET_INFO_REALTIME);
        Check(tick->LevelCount == count);
        Check(tick->VolumeDelta <= tick->Volume);
        for (int k = 0; k < 5; ++k) {
            const uint8_t* level = record.get() + 82 + 16 * k;
            Check(tick->BidPrice[k] == (k < levels ? I32(level) : -1));
            Check(tick->AskVolume[k] == (k < levels ? I32(level + 12) : -1));
        }
        if (PlainlyBadTime(record.get())) {
            Check(tick->BarTime == 0);
        }
        if (tick->BarTime != 0) {
            const int64_t minute = tick->Time - ((tick->Time % 60) + 60) % 60;
            Check(tick->BarTime >= minute - 360 && tick->BarTime <= minute + 120);
        }
    }
    return 0;
}
