#include "AuthenVerdict.h"

#include "LoginTexts.h"
#include "qvEngine/ServerList.h"
#include "qvEngine/session/AuthenInfo.h"

namespace tradeKit {

SAuthenVerdict JudgeAuthen(const SAuthenInfo& info, const SServerList& servers) {
    SAuthenVerdict verdict;
    verdict.Text = info.Text;
    if (info.Result != AUTHEN_PASSED) {
        return verdict;
    }
    // The most important missing kind names the text.
    if (servers.MarketDown.empty()) {
        verdict.Text = kNoMarketDownServerText;
    }
    if (servers.Market.empty()) {
        verdict.Text = kNoMarketServerText;
    }
    if (servers.Trade.empty()) {
        verdict.Text = kNoTradeServerText;
    }
    verdict.Proceed = !servers.Trade.empty();
    return verdict;
}

}  // namespace tradeKit
