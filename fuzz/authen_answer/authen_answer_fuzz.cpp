// Feeds arbitrary bytes to the reader of the account server's authentication answer: as the R of
// an answer when they parse as JSON, and as a server address text in any case. Whatever comes in,
// a verdict holds only dotted IPv4 addresses with ports 1..65535, and a failure holds no session.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "AuthenAnswer.h"
#include "qvEngine/json/JsonText.h"

namespace {

void CheckAddresses(const std::set<SServerAddr>& list) {
    for (const SServerAddr& addr : list) {
        SServerAddr again;
        if (!clientbase::ParseServerAddress(addr.Host + ":" + std::to_string(addr.Port), &again) ||
            !(again == addr)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    SServerAddr addr;
    if (clientbase::ParseServerAddress(text, &addr)) {
        CheckAddresses({addr});
    }

    Json::Value r;
    if (!qvEngine::JsonText::Parse(text, &r)) {
        return 0;
    }
    Json::Value answer(Json::arrayValue);
    answer.append(1001);
    answer.append("1");
    answer.append(r);
    const clientbase::SAuthenVerdict verdict = clientbase::ReadAuthenAnswer(answer);
    const SServerList& servers = verdict.Session.Servers;
    if (!verdict.Passed &&
        (!servers.Trade.empty() || !servers.Query.empty() || !servers.Market.empty() ||
         !servers.MarketDown.empty() || verdict.Session.ServerTime != 0 || verdict.Result == 2)) {
        std::abort();
    }
    for (const auto* list :
         {&servers.Trade, &servers.Query, &servers.Market, &servers.MarketDown}) {
        CheckAddresses(*list);
    }
    return 0;
}
