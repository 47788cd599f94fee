// Feeds arbitrary order and trade returns to the return processor on a seeded store: user 1 holds
// a long domestic position of two lots, part of it frozen by a pending close order, and a short
// position on an exchange that nets. The input is one or more pushes, one per line, each a byte
// (even: order return 3003, odd: trade return 3000) followed by the JSON of the push's object.
// Whatever comes in, no lot holds a negative (wrapped) volume, no empty position stays in the
// store, and every frozen volume lies between 0 and the volume it freezes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TradingMarket.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"
#include "qvTraderImpl.h"
#include "returns/OrderProcessor.h"

namespace {

constexpr int kUser = 1;

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

struct World {
    qvCore core;
    FakeMarketNode market;
    qvTraderImpl node;
    qvEngine::RefPtr<qvtrader::COrderProcessor> processor = new qvtrader::COrderProcessor;

    World() {
        AddTradingInstruments(market);
        core.AddNode(NODE_MARKET, &market);
        core.AddNode(NODE_TRADER, &node);
    }
};

World& TheWorld() {
    static World* world = new World;
    return *world;
}

qvEngine::SPositionInfo::Detail Lot(const char* contract, uint32_t volume, int frozen) {
    qvEngine::SPositionInfo::Detail lot;
    lot.ContractNo = contract;
    lot.Volume = volume;
    lot.FrozenVolume = frozen;
    lot.Price = 3500;
    lot.Margin = 1000 * volume;
    lot.Commission = 7 * volume;
    return lot;
}

void Seed(qvTraderImpl& node) {
    node.GetPositionInfosMap().clear();
    node.GetSubmitInfosMap().clear();
    node.GetTradedInfosMap().clear();
    node.GetWinlossStrategyMap().clear();
    node.GetPrefills(kUser).clear();
    qvEngine::RefPtr<qvEngine::SPositionInfo> longs =
        new qvEngine::SPositionInfo(qvEngine::SPos("rb2410", 1, 0, 1));
    longs->Open(Lot("C1", 3, 2));
    longs->Open(Lot("C2", 2, 0));
    longs->FrozenVolume = 2;
    node.GetPositionInfos(kUser).Add(longs.get());
    qvEngine::RefPtr<qvEngine::SPositionInfo> shorts =
        new qvEngine::SPositionInfo(qvEngine::SPos("cl2412", 0));
    shorts->Open(Lot("S1", 2, 0));
    shorts->Open(Lot("S2", 1, 0));
    node.GetPositionInfos(kUser).Add(shorts.get());
    qvEngine::RefPtr<qvEngine::SSubmitInfo> close = new qvEngine::SSubmitInfo;
    close->Initiator = kUser;
    close->RequestId = "R1";
    close->Id = "11";
    close->Pos = longs->Pos;
    close->OffsetFlag = qvEngine::OP_CLOSE;
    close->OrderStatus = qvEngine::OS_PENDING;
    close->VolTotalOriginal = 2;
    close->VolRemain = 2;
    close->EntryContracts = {{"C1", 2}};
    node.GetSubmitInfos(kUser).Add(close.get());
}

void CheckStores(qvTraderImpl& node) {
    for (auto& [user, positions] : node.GetPositionInfosMap()) {
        for (int i = 0; i < positions.GetCount(); ++i) {
            const qvEngine::SPositionInfo& position = *positions.GetAt(i);
            Check(!position.IsEmpty());
            int64_t total = 0;
            for (const auto& lot : position.Details) {
                Check(lot.Volume <= static_cast<uint32_t>(INT32_MAX));
                Check(lot.FrozenVolume >= 0 &&
                      lot.FrozenVolume <= static_cast<int64_t>(lot.Volume));
                total += lot.Volume;
            }
            Check(position.FrozenVolume >= 0 && position.FrozenVolume <= total);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    Seed(world.node);
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) {
            end = input.size();
        }
        const std::string line = input.substr(start, end - start);
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        Json::Value body;
        if (!qvEngine::JsonText::Parse(line.substr(1), &body)) {
            continue;
        }
        Json::Value push(Json::arrayValue);
        push.append((static_cast<unsigned char>(line[0]) & 1) != 0 ? 3000 : 3003);
        push.append(body);
        Check(world.processor->ProcessFeedback(push) == 2);
        CheckStores(world.node);
    }
    return 0;
}
