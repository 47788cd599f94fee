// Feeds arbitrary answers to every reader of the market node's reference answers: the first byte
// picks the command (market log-in, instrument list, subscribed instruments, market nodes,
// varieties, time zones, trading days, trading signals, the server-notice push), the rest is the
// JSON of the answer's result (the whole push for a notice). The command reads it and the node
// stores what it hands on. Whatever comes in, the stores stay consistent, every kept instrument
// code is usable text, every server address kept is whole, and every getter answers without fault.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "MarketNode.h"
#include "MarketResults.h"
#include "answers/UntrustedText.h"
#include "commands/MarketCommands.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"

namespace {

qvMarketImpl* Node() {
    static qvCore* core = new qvCore;
    static qvMarketImpl* node = [] {
        auto* n = new qvMarketImpl;
        core->AddNode(NODE_MARKET, n);
        return n;
    }();
    return node;
}

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

void CheckGetters(qvMarketImpl* node, const std::string& code) {
    node->GetExchangeUnit(code);
    node->GetCurrency(code);
    node->GetMinPriceUnit(code);
    node->GetLastPrice(code);
    const int exchange = node->GetExchangeNo(code);
    Check(exchange >= 0 && exchange <= 6);
    Check(node->IsDomesticExchange(code) == 0 || node->IsDomesticExchange(code) == 1);
    node->GetPriceDotCount(code);
    const int offset = node->GetTimeZoneOffset(code);
    Check(offset >= -14 * 3600 && offset <= 12 * 3600);
    std::vector<qvEngine::STradeSession> sessions;
    node->GetTradeSessions(code, sessions);
    for (const qvEngine::STradeSession& s : sessions) {
        Check(s.startHour >= -1 && s.startHour < 24 && s.endHour >= -1 && s.endHour < 24);
    }
    std::string product;
    int month = 0;
    node->GetVarietyAndMonth(code, product, month);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    static const int kCodes[] = {market::CMD_MARKET_AUTHEN, market::CMD_INSTRUMENTS,
                                 market::CMD_VARIETIES,     market::CMD_EXCHANGE_ZONES,
                                 market::CMD_TRADING_DAYS,  market::CMD_TRADING_SIGNALS,
                                 market::CMD_SERVER_NOTICE, market::CMD_SUBSCRIBED_INSTRUMENTS,
                                 market::CMD_MARKET_NODES};
    const int code = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
    Json::Value r;
    if (!qvEngine::JsonText::Parse(std::string(reinterpret_cast<const char*>(data) + 1, size - 1),
                                   &r)) {
        return 0;
    }
    Json::Value answer(Json::arrayValue);
    answer.append(code);
    answer.append("1");
    answer.append(r);

    qvMarketImpl* node = Node();
    qvEngine::RefPtr<hostLib::ICommand> cmd;
    switch (code) {
        case market::CMD_MARKET_AUTHEN: {
            cmd = new market::CMarketAuthenCmd;
            std::set<SServerAddr> servers, download;
            std::vector<std::string> rejected;
            market::ReadMarketServers(answer, servers, download, rejected);
            servers.insert(download.begin(), download.end());
            for (const SServerAddr& addr : servers) {
                SServerAddr again;
                Check(ParseServerAddress(addr.Host + ":" + std::to_string(addr.Port), &again) &&
                      again == addr);
            }
            break;
        }
        case market::CMD_SUBSCRIBED_INSTRUMENTS:
            // Its answer carries no code: [identifier, R].
            cmd = new market::CInstrumentSubedListCmd;
            answer = Json::Value(Json::arrayValue);
            answer.append("1");
            answer.append(r);
            break;
        case market::CMD_MARKET_NODES:
            cmd = new market::CQryMarketNodeCmd;
            break;
        case market::CMD_INSTRUMENTS:
            cmd = new market::CInstrumentListCmd;
            break;
        case market::CMD_SERVER_NOTICE:
            cmd = new market::CNotifyCmd;
            answer = r;
            break;
        default:
            cmd = new market::CReferenceCmd(code);
            break;
    }
    cmd->addObserver(node);
    const int more = cmd->ProcessFeedback(answer);
    Check(more == 1 || more == 2);

    for (const InstrumentMap* map : {&node->GetInstruments(), &node->GetSubscribedInstruments()}) {
        for (const auto& [key, instrument] : *map) {
            Check(instrument && instrument->code == key && market::IsUsableCode(key));
            CheckGetters(node, key);
        }
    }
    for (const auto& [key, variety] : node->GetVarieties()) {
        Check(variety && variety->code == key);
        CheckGetters(node, key);
    }
    return 0;
}
