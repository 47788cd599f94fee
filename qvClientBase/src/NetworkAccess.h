// TEMPORARY: the operations of the network node that this module calls, declared here until the
// network node's interface is complete. Once it is, this file goes and NetworkNode becomes
// qvNetwork.
#pragma once

#include <cstdint>
#include <string>

#include "qvEngine/RefObj.h"
#include "qvEngine/ServerList.h"
#include "qvEngine/qvNode.h"
#include "qvEngine/session/CommandTypes.h"

namespace clientbase_net {

enum ELinkState : int {
    LINKSTATE_CONNECTED = 0,
    LINKSTATE_CLOSED = 1,
    LINKSTATE_CONNECTING = 2,
};

struct SLinkStatus {
    int State = LINKSTATE_CLOSED;
    unsigned Tick = 0;
    int LatencyMs = -1;
    int Reserved = 0;
};

using NetClosedCallback = void (*)(int error);

struct SLinkCallbacks {
    NetDataCallback OnData = nullptr;
    NetClosedCallback OnClosed = nullptr;
    void* Reserved1 = nullptr;
    void* Reserved2 = nullptr;
};

inline constexpr const char kMandatoryPasswordPlaceholder[] = "********";

struct SMandatoryInfo : public qvEngine::RefObj {
    int Authenticated = 0;
    int LoginKind = 0;
    int InvestorId = 0;
    std::string UserName;
    std::string Password = kMandatoryPasswordPlaceholder;
    std::string DiskSerial;
    std::string MacAddress;
    std::string LocalIP = "0.0.0.0";
    std::string PublicIP = "0.0.0.0";
    int SessionId = 0;
    std::string SessionKey;
};

class NetworkNode : public qvNode {
public:
    virtual int ConnectAuthServer(const std::string& host, int port) = 0;
    virtual int CloseAuthServer() = 0;
    virtual SLinkStatus* GetAuthStatus(SLinkStatus* status) = 0;
    virtual void SetAuthCallbacks(SLinkCallbacks callbacks) = 0;
    virtual int ConnectTradeServer(const std::string& host, int port) = 0;
    virtual void SetTradeDataCallback(NetDataCallback callback) = 0;
    virtual void Post(unsigned msg, uintptr_t wParam, intptr_t lParam) = 0;
    virtual SMandatoryInfo* GetMandatoryInfo() = 0;
    virtual SServerList* GetServerList() = 0;
};

}  // namespace clientbase_net

using clientbase_net::LINKSTATE_CLOSED;
using clientbase_net::NetworkNode;
using clientbase_net::SLinkCallbacks;
using clientbase_net::SLinkStatus;
using clientbase_net::SMandatoryInfo;
