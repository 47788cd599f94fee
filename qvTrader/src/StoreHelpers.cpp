// Helpers over the trader node's stores, used by the return processing and the local capital
// computation.
#include "qvTraderImpl.h"

using qvEngine::RefPtr;

void SetUserWinlossStrategies(RefPtr<WinlossStrategy> takeProfit,
                              RefPtr<WinlossStrategy> stopLoss,
                              int user,
                              const PositionLegsKey& key) {
    qvTraderImpl* node = qvTraderImpl::Registered();
    if (node == nullptr) {
        return;
    }
    if (stopLoss && stopLoss->Type == 1) {
        stopLoss->Triggered = 1;
    }
    std::list<PositionLegs>& list = node->GetWinlossStrategyMap()[user];
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!it->Key.Matches(key)) {
            continue;
        }
        it->TakeProfit = takeProfit;
        it->StopLoss = stopLoss;
        if (!it->TakeProfit && !it->StopLoss) {
            list.erase(it);
        }
        return;
    }
    list.push_back(PositionLegs{key, takeProfit, stopLoss});
}

void UpsertPrefill(qvTrader::PrefillList& prefills, const qvEngine::Prefill& prefill) {
    for (qvEngine::Prefill& held : prefills) {
        if (held.RequestId == prefill.RequestId) {
            held = prefill;
            return;
        }
    }
    prefills.push_back(prefill);
}

void AddUserPrefill(int user, const qvEngine::Prefill& prefill) {
    if (qvTraderImpl* node = qvTraderImpl::Registered()) {
        UpsertPrefill(node->GetPrefills(user), prefill);
    }
}

void RemoveUserPrefill(int user, const std::string& requestId) {
    qvTraderImpl* node = qvTraderImpl::Registered();
    if (node == nullptr) {
        return;
    }
    qvTrader::PrefillList& prefills = node->GetPrefills(user);
    for (auto it = prefills.begin(); it != prefills.end(); ++it) {
        if (it->RequestId == requestId) {
            prefills.erase(it);
            return;
        }
    }
}
