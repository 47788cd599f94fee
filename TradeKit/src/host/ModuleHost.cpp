// Start-up and shut-down of the trading system: the module registry, the nine plug-in modules in
// their load order, the start lines of the logs and the library's observers.
#include <chrono>
#include <memory>

#include "../behaviour/SubmitCallbacks.h"
#include "../market/RTMarketStub.h"
#include "../nodes/Nodes.h"
#include "../orders/TradeListenerStub.h"
#include "LibraryObjects.h"
#include "StartupLog.h"
#include "TradeKit/ModuleHost.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/Log.h"
#include "qvEngine/LogCleanup.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "strategies/PrefillStub.h"

namespace tradeKit {
namespace {

// Load order; they are unloaded in the reverse order.
constexpr const char* kModules[] = {"qvTime",       "qvNetwork", "qvClientBase",
                                    "qvMarket",     "qvTrader",  "qvStrategy",
                                    "qvClientMisc", "qvScript",  "qvHttpService"};

// How long PrepareQuit lets the real-time link's close command go out before closing the links.
constexpr std::chrono::milliseconds kQuitDrain(100);

std::string ModulePath(const char* name) {
    return GetAppPath() + "lib" + name + ".so";
}

// The registry InitModule made; ExitModule deletes it.
std::unique_ptr<qvCore>& Registry() {
    static std::unique_ptr<qvCore> registry;
    return registry;
}

void SubscribeModuleObservers() {
    TheRTMarketStub().Register();
    CreateStrategyBusiness();
    if (qvTrader* trader = TraderNode("InitModule")) {
        trader->AddTradeSyncObserver(&ThePrefillStub(), TRADE_SYNC_STRATEGY);
    }
    hostLib::UsrCommonConfig::Init();
    TheTradeListenerStub().Register();
}

void UnsubscribeModuleObservers() {
    TheTradeListenerStub().Unregister();
    DestroyLibraryObjects();
    if (qvTrader* trader = TraderNode("ExitModule")) {
        trader->RemoveTradeSyncObserver(&ThePrefillStub(), TRADE_SYNC_STRATEGY);
    }
    hostLib::UsrCommonConfig::Release();
}

}  // namespace

int InitModule() {
    if (Registry()) {
        qvEngine::CLog::instance()->Error("[TradeKit ] [InitModule 已调用过]");
        return 1;
    }
    Registry() = std::make_unique<qvCore>();
    for (const char* name : kModules) {
        Registry()->LoadqvModule(ModulePath(name));  // a failure is reported by the registry
    }
    Registry()->InitNodes();
    qvEngine::RemoveOldLogs();
    // Numbers are read and written in the C locale: the library sets no locale of its own.
    qvClientBase* base = ClientBaseNode("InitModule");
    if (base != nullptr) {
        base->SetClientMode(0);
    }
    WriteLogBanners();
    WriteMachineLines();
    if (base != nullptr) {
        base->SetLoginState(LOGIN_IDLE);
    }
    SubscribeModuleObservers();
    if (qvTrader* trader = TraderNode("InitModule")) {
        trader->SetSubmitCallbacks(&LibrarySubmitCallbacks());
    }
    return 1;
}

int PrepareQuit() {
    if (qvMarket* market = MarketNode("PrepareQuit")) {
        market->DisconnectRealMarket();
    }
    // The loop runs meanwhile, so that the close command really goes out.
    qvEngine::MainLoop().RunUntil([] { return false; }, kQuitDrain);
    if (qvNetwork* network = NetworkNode("PrepareQuit")) {
        network->CloseRealMarket();
        network->CloseMarketServer();
        network->CloseTradeServer();
        network->CloseAuthServer();
    }
    return 0;
}

int ExitModule() {
    if (!Registry()) {
        qvEngine::CLog::instance()->Error("[TradeKit ] [ExitModule 前未调用 InitModule]");
        return 0;
    }
    if (qvClientBase* base = ClientBaseNode("ExitModule")) {
        base->SetLoginState(LOGIN_EXIT);
    }
    qvEngine::CLog::instance()->Report("[Login  ] [客户端退出]");
    // Timers and observers of the library go before the nodes they call.
    UnsubscribeModuleObservers();
    Registry()->ReleaseNodes();
    for (auto name = std::rbegin(kModules); name != std::rend(kModules); ++name) {
        Registry()->UnLoadqvModule(ModulePath(*name));
    }
    Registry().reset();
    return 1;
}

}  // namespace tradeKit
