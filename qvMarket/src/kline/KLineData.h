// One bar series of the market node: minute bars in a KMin, day bars in a CBarStore beside it,
// the snapshot of the latest tick and the pre-settlement prices the ticks carried. Live ticks merge
// into both stores (OnTick); finished history queries load server bars (Update). Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kline/BarStore.h"
#include "kline/KMin.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/market/MarketInfo.h"
#include "qvEngine/nodes/IKLineData.h"

class qvMarket;

namespace market {

class CKLineData : public IKLineData,
                   public qvEngine::IKdataNotifyObserver,
                   public qvEngine::RefObj,
                   public qvEngine::ISubject {
public:
    static constexpr int kLevels = 5;

    // node answers the instrument facts (product class, multiplier, decimals, trading day); it
    // may be null, and then every fact is unknown.
    CKLineData(qvMarket* node, SKLineKey key);
    ~CKLineData() override;
    CKLineData(const CKLineData&) = delete;
    CKLineData& operator=(const CKLineData&) = delete;

    // Applies one tick of the series' code: the snapshot, the pre-settlement price, and for a
    // real-time tick with new volume (any tick of a product-class-2 variety) the minute and the
    // day bar.
    void OnTick(const SMarketInfo* tick);

    // A finished history query: 504 loads minute bars, 505 day bars, other codes are ignored.
    void Update(std::vector<qvEngine::RefPtr<SKLineData>>& bars, SKLineResult& result) override;
    using qvEngine::IKdataNotifyObserver::Update;

    SKLineKey GetKey() override { return key_; }
    void Clear() override;
    uint32_t GetLastDay() override;
    uint32_t GetFirstDay() override;
    uint32_t FindDayBelow(uint32_t day) override;
    uint32_t FindDayAbove(uint32_t day) override;
    int AddIndex(int a, int b) override { return a + b; }
    int SubIndex(int a, int b) override { return a - b; }
    uint32_t GetDayLast() override { return days_.LastIndex(); }
    uint32_t GetDayFirst() override { return days_.FirstIndex(); }
    SKLineBar* GetDayBar(uint32_t index) override;
    uint32_t GetMinLast() override { return minutes_.Store().LastIndex(); }
    uint32_t GetMinLastOfDay(uint32_t day) override { return minutes_.Day(day).Highest; }
    uint32_t GetMinFirst() override { return minutes_.Store().FirstIndex(); }
    uint32_t GetMinFirstOfDay(uint32_t day) override { return minutes_.Day(day).Lowest; }
    SKLineBar* GetMinBar(uint32_t index) override;
    int64_t GetLastPrice() override;
    int64_t GetLastVolume() override;
    int64_t GetBidPrice(int level) override;
    int64_t GetAskPrice(int level) override;
    int64_t GetUpLimitPrice() override { return up_limit_; }
    int64_t GetDownLimitPrice() override { return down_limit_; }
    int64_t GetPreSettlementPrice(uint32_t day) override;

    const KMin& Minutes() const { return minutes_; }
    const CBarStore& Days() const { return days_; }
    bool ProductClass2() const { return product_class2_; }

private:
    // The minute bar of a tick: its minute (BarTime when set), trading day, volume and turnover
    // since the last tick; no prices.
    static SKLineBar MinuteOf(const SMarketInfo& tick);
    // A traded tick without a price: its volume goes into the bars, no price does.
    void AddTradeWithoutPrice(const SMarketInfo& tick);
    void LoadDayBars(const std::vector<qvEngine::RefPtr<SKLineData>>& bars);
    void LoadMinuteBars(const std::vector<qvEngine::RefPtr<SKLineData>>& bars);
    // A server bar as a store bar (by field name), with its turnover from the series' facts.
    SKLineBar ToBar(const SKLineData& in, int64_t multiplier, int decimals) const;

    qvMarket* node_;
    SKLineKey key_;
    bool product_class2_ = false;
    KMin minutes_;
    CBarStore days_;

    int64_t last_price_ = 0;
    int64_t last_volume_ = 0;
    int64_t bid_[kLevels] = {};
    int64_t ask_[kLevels] = {};
    int64_t up_limit_ = 0;
    int64_t down_limit_ = 0;
    std::map<uint32_t, int64_t> pre_settlement_;  // by trading day

    SKLineBar zero_bar_;
};

}  // namespace market
