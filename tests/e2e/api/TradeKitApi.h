// The fixture of the trading library's headless suite: the library driven through its exported
// calls only, as the UI module drives it. Every plug-in is loaded from the build, every simulated
// server comes from broker.py on loopback ports chosen at run time, the error prompts and order
// confirmations are kept, and the log-in runs through LoginServer with a listener.
#pragma once

#include <json/value.h>
#include <netinet/in.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "SimProcess.h"
#include "TradeKit/OrderEntry.h"
#include "TradeKit/TradeData.h"
#include "TradeKitSession.h"

namespace qvsim {

// The kinds a trade-data listener heard, in order.
class SyncRecorder : public tradeKit::ISyncInfoListener {
public:
    void OnSyncInfo(int kind) override { kinds.push_back(kind); }
    size_t Count(int kind) const;
    std::vector<int> kinds;
};

// The address of a port on 127.0.0.1 (the links the fault hook ends are named by it).
sockaddr_in Loopback(int port);

// The order book of one investor, as a simulated gateway last wrote it into its book file: "lots",
// "orders", "trades" and "gains".
Json::Value ReadOrderBook(const std::string& path, int investor);

class TradeKitApiSuite : public TradeKitSuite {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the broker and the library, and logs in as the UI module does; a fatal failure when
    // the log-in ends otherwise.
    void StartAndLogIn();
    // LoginServer; runs the loop until the listener heard the end, which must be "登录完成".
    void LogIn(LoginRecorder& listener);
    // An order object of the order ticket.
    static Json::Value OrderObject(int direction,
                                   const std::string& instrument,
                                   int volume,
                                   int64_t price);
    // A trade gateway of its own beside the broker, with extra switches (fill modes, faults): it
    // shares the broker's key, sessions and account server and keeps its own book and push file;
    // an authentication server beside the broker names it as the trade server, and the stored
    // "Trade" line points at that server. Call after StartBroker, before the log-in. With
    // queryArgs, a query server beside the broker answers from that gateway's book, with those
    // switches; else the broker's query server answers.
    void UseGatewayBesideBroker(const std::vector<std::string>& gatewayArgs,
                                const std::vector<std::string>& queryArgs = {});
    // The file whose appended lines the gateway beside the broker pushes.
    std::string BesidePushFile() const { return root_ + "/beside-pushes.jsonl"; }
    std::string BesideBookFile() const { return root_ + "/beside-book.json"; }

    // The logged-in user's position of an instrument and side, null when there is none.
    const tradeKit::Position* FindPosition(const std::string& instrument, int isSell);

    LoginRecorder login_;
    std::vector<std::string> errors_;
    std::vector<tradeKit::CConfirmContent> confirms_;
    unsigned long confirmAnswer_ = 1;
    std::vector<tradeKit::Position> positions_;  // FindPosition's last read
    std::unique_ptr<CSimProcess> besideGateway_;
    std::unique_ptr<CSimProcess> besideAuth_;
    std::unique_ptr<CSimProcess> besideQuery_;

private:
    static void OnErrorPrompt(const char* text);
    static unsigned long OnOrderConfirm(tradeKit::CConfirmContent& content);
    static TradeKitApiSuite* current_;
};

}  // namespace qvsim
