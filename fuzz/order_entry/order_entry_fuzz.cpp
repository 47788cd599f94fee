// Feeds arbitrary order objects to the four order entries against a recording trader node. The
// input is one byte choosing the entry (0 Open, 1 Close, 2 Buy, 3 Sell; the next bit answers the
// confirmation), then the JSON of the object. Nothing throws, and only orders that passed every
// check reach the trader node: a known side and aim, lots above 0, a limit above 0 or a market
// order at 0.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TradeKit/OrderEntry.h"
#include "orders/OrderDesk.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/records/RecordLists.h"
#include "qvEngine/records/SSubmitInfo.h"
#include "qvEngine/session/CommandTypes.h"

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool Passed(const qvEngine::SSubmitInfo& info) {
    const bool priced = info.IsLimit == 1 ? info.Price > 0 : info.IsLimit == 0 && info.Price == 0;
    const bool sided =
        info.Pos.Direction == qvEngine::TD_BUY || info.Pos.Direction == qvEngine::TD_SELL;
    const bool aimed =
        info.Pos.Aim == qvEngine::AIM_SPECULATION || info.Pos.Aim == qvEngine::AIM_HEDGE;
    const bool operation =
        info.OffsetFlag == qvEngine::OP_OPEN || info.OffsetFlag == qvEngine::OP_CLOSE;
    return priced && sided && aimed && operation && info.VolTotalOriginal > 0 &&
           info.VolRemain == info.VolTotalOriginal && info.Kind == qvEngine::SK_ORDER;
}

class RecordingDesk : public tradeKit::OrderDesk {
public:
    int InvestorId() override { return 1; }
    uint32_t ServerTime() override { return 1700000000; }
    uint32_t TickCount() override { return 0; }
    int IsDomesticExchange(const std::string& code) override { return code.size() % 2; }
    int Currency(const std::string&) override { return 0; }
    int ExchangeUnit(const std::string&) override { return 10; }
    int PriceDotCount(const std::string&) override { return 2; }
    int64_t MinPriceUnit(const std::string&) override { return 1; }
    int SubmitOperate(qvEngine::SSubmitInfo* info, qvEngine::IObserver*) override {
        Check(info != nullptr && Passed(*info));
        return CMD_RET_SENT;
    }
    qvEngine::SSubmitInfo* FindSubmitInfo(int, const std::string&) override { return nullptr; }
    qvEngine::SubmitInfos* SubmitInfosOf(int) override { return &orders_; }
    qvEngine::SPositionInfo* FindPositionInfo(int, const qvEngine::SPos&) override {
        return nullptr;
    }
    SCapitalParam* FindCapital(int, int) override { return nullptr; }
    double ExchangeRate(int, int) override { return 1.0; }
    std::pair<double, double> MarginRate(int, const std::string&, int) override { return {0, 0}; }
    void AddTradeSyncObserver(qvEngine::ITradeSyncObserver*, unsigned) override {}

private:
    qvEngine::SubmitInfos orders_;
};

unsigned long g_answer = 1;
unsigned long Answer(tradeKit::CConfirmContent&) {
    return g_answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RecordingDesk desk;
    tradeKit::SetOrderDeskForTest(&desk);
    tradeKit::SetOrderConfirmCallback(Answer);
    if (size == 0) {
        return 0;
    }
    Json::Value order;
    if (!qvEngine::JsonText::Parse(std::string(reinterpret_cast<const char*>(data + 1), size - 1),
                                   &order)) {
        return 0;
    }
    g_answer = (data[0] & 4) != 0 ? 0 : 1;
    tradeKit::Submit_Output out;
    switch (data[0] & 3) {
        case 0:
            tradeKit::Open(order, &out);
            break;
        case 1:
            tradeKit::Close(order);
            break;
        case 2:
            tradeKit::Buy(order, &out);
            break;
        default:
            tradeKit::Sell(order, nullptr);
            break;
    }
    return 0;
}
