// Network status for the user interface: how the trade and real-time market links stand, notices
// when they change or are lost for good, balloon notices of the automatic re-authentication, server
// speed tests and the list of real-time market servers.
//
// Listeners are the caller's: the library keeps plain pointers and never deletes them. Everything
// runs on the main thread; every listener call comes from the main loop.
#pragma once

#include <string>
#include <vector>

#include "TradeKit/records/Export.h"
#include "TradeKit/records/IListener.h"
#include "TradeKit/records/ServerAddr.h"

namespace tradeKit {

// Kinds of GetNetStatus and GetNetDescription.
enum ENetKind : int {
    NET_TRADE = 0,        // the trade gateway link
    NET_REAL_MARKET = 1,  // the real-time market link
    NET_MARKET_DOWN = 2,  // the market download server
};

// Codes of GetNetStatus.
enum ENetStatus : int {
    NET_STATUS_CONNECTING = 3,
    NET_STATUS_NONE = 5,     // not connected, or no such server
    NET_STATUS_GRADE_1 = 6,  // connected, 200 ms or more
    NET_STATUS_GRADE_2 = 7,  // connected, under 200 ms
    NET_STATUS_GRADE_3 = 8,  // connected, under 100 ms
    NET_STATUS_GRADE_4 = 9,  // connected, under 50 ms; kind 2: a download server is known
};

class TRADEKIT_EXPORT INetStatusListener {
public:
    INetStatusListener();
    INetStatusListener(const INetStatusListener&);
    INetStatusListener& operator=(const INetStatusListener&);
    // Leaves the library's list (every entry of it).
    virtual ~INetStatusListener();

    // (-1, -1): a link changed; ask GetNetStatus again.
    virtual void OnNetStatusChange(int, int);
    // The trade link is lost for good: 0 and the last text the servers sent (may be empty).
    virtual void OnNetDisconnect(int code, const std::string& text);
};

class TRADEKIT_EXPORT IBalloonListener {
public:
    IBalloonListener();
    IBalloonListener(const IBalloonListener&);
    IBalloonListener& operator=(const IBalloonListener&);
    // Leaves the library's list (every entry of it).
    virtual ~IBalloonListener();

    // A notice to show as a balloon.
    virtual void OnBalloon(const std::string& title, const std::string& text) = 0;
};

// The listener of server tests and of the market-server list. Its destruction drops whatever of
// its requests is still to come.
class TRADEKIT_EXPORT IServerConnectTestListener : public IListener {
public:
    IServerConnectTestListener();
    IServerConnectTestListener(const IServerConnectTestListener&);
    IServerConnectTestListener& operator=(const IServerConnectTestListener&);
    ~IServerConnectTestListener() override;

    // The real-time market servers the broker lists.
    virtual void OnServerList(std::vector<SServerAddr>& servers) = 0;
    // One server's result, once per server and run: its latency in ms, -1 when it never answered.
    virtual void OnTestResult(const SServerAddr& server, int latencyMs) = 0;
    // Every server of the run has its result.
    virtual void OnTestFinished() = 0;
};

// An ENetStatus code for an ENetKind; 5 for any other kind.
TRADEKIT_EXPORT int GetNetStatus(int kind);
// A text on the link of the kind, with its address; empty for any other kind.
TRADEKIT_EXPORT std::string GetNetDescription(int kind);

// Append the listener (a second call adds a second entry: it is then called twice per event).
TRADEKIT_EXPORT void Subscribe4NetStatus(INetStatusListener* listener);
TRADEKIT_EXPORT void Subscribe4Balloon(IBalloonListener* listener);
// Removes every entry of the listener now, as its destruction does later: an observer whose
// members go before its listener base (a dialog) leaves first.
TRADEKIT_EXPORT void Unsubscribe4NetStatus(INetStatusListener* listener);

// Asks the broker for its real-time market servers; the answer comes as OnServerList, a failure
// as an error prompt.
TRADEKIT_EXPORT void FetchMarketServerList(IServerConnectTestListener* listener);
// Closes the real-time market link and connects it to the server.
TRADEKIT_EXPORT void ReConnectMarketServer(const SServerAddr& server);
// Ends the tests still running, then speed-tests each server of the list once (a server listed
// twice is tested once; at most as many servers as test threads may run). Results come as
// OnTestResult, then OnTestFinished; an empty run finishes at once (from the main loop).
TRADEKIT_EXPORT void StartServerTest(std::vector<SServerAddr>& servers,
                                     IServerConnectTestListener* listener);
// Stops and deletes every running test: nothing of that run is reported afterwards. The argument
// is not used.
TRADEKIT_EXPORT void StopServerTest(IServerConnectTestListener* listener);

}  // namespace tradeKit
