// Feeds arbitrary JSON to the trader node's notification handler (push 10002) and to the answers
// of the user fee commands. The first byte picks the receiver (the push, or one of 2171, 2167,
// 2016, 2027, 2020, 2029, 2201); the rest is the push's body or the answer's result element. The
// node holds capital records and legs so that every path has something to change. Whatever comes
// in, nothing crashes, the stores keep no null record, a commission product has at most one unit
// per column, and every capital record's equity is what its fields add up to.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "hostLib/Currency.h"
#include "notify/NotifyCmd.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/records/MoneySum.h"
#include "qvTraderImpl.h"
#include "rates/UserRateCmds.h"

namespace {

using qvEngine::RefPtr;

constexpr int kUser = 7;

qvTraderImpl* Node() {
    static qvCore* core = new qvCore;
    static qvTraderImpl* node = [] {
        auto* n = new qvTraderImpl;
        core->AddNode(NODE_TRADER, n);
        return n;
    }();
    return node;
}

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Records the handlers can reach, put back before every input.
void Seed(qvTraderImpl* node) {
    for (const char* currency : {"BASE", "CNY", "USD"}) {
        RefPtr<SCapitalParam>& record =
            node->GetCapitalMap()[kUser].Capitals[g_CurrencyServer2Local(currency)];
        if (!record) {
            record = new SCapitalParam;
        }
    }
    node->GetPositionInfos(kUser);
    std::list<PositionLegs>& legs = node->GetWinlossStrategyMap()[kUser];
    if (legs.empty()) {
        PositionLegs entry;
        entry.Key.Pos.InstrumentId = "rb2410";
        entry.TakeProfit = new WinlossStrategy;
        entry.StopLoss = new WinlossStrategy;
        entry.StopLoss->Type = 1;
        legs.push_back(entry);
    }
    node->GetCapitalChangeStore().clear();
}

void CheckStores(qvTraderImpl* node) {
    for (const auto& [user, entry] : node->GetCapitalMap()) {
        for (const auto& [currency, record] : entry.Capitals) {
            Check(record.get() != nullptr);
            using qvEngine::AddMoney;
            const int64_t equity =
                AddMoney(AddMoney(AddMoney(record->FrozenCapital, record->ExpendableFund, "fuzz"),
                                  record->Margin, "fuzz"),
                         record->FloatProfit, "fuzz");
            Check(record->Equity == equity);
        }
    }
    for (const auto& [user, record] : node->GetUserCommissions()) {
        Check(record.get() != nullptr);
        if (record->RateTemplate) {
            for (const auto& [product, units] : record->RateTemplate->Details) {
                Check(units.size() <= 2);
                for (const auto& unit : units) {
                    Check(unit && (unit->Column == 0 || unit->Column == 1));
                }
            }
        }
    }
    for (const auto& [user, record] : node->GetUserMargins()) {
        Check(record.get() != nullptr);
    }
    for (const auto& [id, tmpl] : node->GetCommissionTmpls()) {
        Check(tmpl && tmpl->Id == id);
    }
}

RefPtr<hostLib::ICommand> Receiver(int pick) {
    switch (pick) {
        case 1:
            return new qvtrader::CQryUsrCommissionAbstractCmd(kUser);
        case 2:
            return new qvtrader::CQryUsrMarginAbstractCmd(kUser);
        case 3:
            return new qvtrader::CQryUsrCommissionTmplCmd(kUser);
        case 4:
            return new qvtrader::CQryUsrMarginTmplCmd(kUser);
        case 5:
            return new qvtrader::CQryUsrCommissionCmd(kUser);
        case 6:
            return new qvtrader::CQryUsrMarginCmd(kUser);
        case 7:
            return new qvtrader::CQryUsrCurrencyRateCmd(kUser);
        default:
            return new qvtrader::CNotifyCmd;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Json::Value value;
    if (!qvfuzz::ValueAfterFirstByte(data, size, &value)) {
        return 0;
    }
    qvTraderImpl* node = Node();
    Seed(node);
    const int pick = data[0] % 8;
    RefPtr<hostLib::ICommand> receiver = Receiver(pick);
    receiver->addObserver(static_cast<qvEngine::IFeedbackObserver*>(node));
    Json::Value message(Json::arrayValue);
    if (pick == 0) {
        message.append(qvtrader::CMD_PUSH_NOTIFY);
        message.append(value);
    } else {
        receiver->BuildRequest();
        message.append(0);
        message.append("1");
        message.append(value);
    }
    Check(receiver->ProcessFeedback(message) == 2);
    CheckStores(node);
    qvEngine::MessageMgr::Instance()->Loop().RunReady();  // the posted messages do not pile up
    return 0;
}
