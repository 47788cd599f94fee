// A network node for the client-base tests: it records what the node asks of the authentication
// and trade links and hands the authentication link's data callback to the test, which plays the
// server. The other operations are those of the core library's test node.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "FakeNetworkNode.h"
#include "hostLib/CodingConv.h"

class FakeNetwork : public FakeNetworkNode {
public:
    struct SPosted {
        unsigned Msg;
        uintptr_t WParam;
        intptr_t LParam;
    };

    int ConnectAuthServer(const std::string& host, int port) override {
        auth_connects.emplace_back(host, port);
        auth_callbacks = SLinkCallbacks();
        if (refuse_connect) {
            return 0;
        }
        auth_state = LINKSTATE_CONNECTING;
        return 1;
    }
    int CloseAuthServer() override {
        ++auth_closes;
        auth_state = LINKSTATE_CLOSED;
        return 1;
    }
    SLinkStatus* GetAuthStatus(SLinkStatus* status) override {
        status->State = auth_state;
        return status;
    }
    void SetAuthCallbacks(SLinkCallbacks callbacks) override { auth_callbacks = callbacks; }
    int ConnectTradeServer(const std::string& host, int port) override {
        trade_connects.emplace_back(host, port);
        return refuse_connect ? 0 : 1;
    }
    void SetTradeDataCallback(NetDataCallback callback) override { trade_data = callback; }
    void Post(unsigned msg, uintptr_t wParam, intptr_t lParam) override {
        posted.push_back({msg, wParam, lParam});
    }

    // Hands a UTF-8 JSON text to the authentication link's data callback, in the wire coding.
    unsigned Answer(const std::string& utf8) {
        const std::string wire = hostLib::CCodingConv::UTF8ToGBK(utf8);
        return auth_callbacks.OnData
                   ? auth_callbacks.OnData(QVBuffer{wire.data(), int(wire.size())})
                   : 0;
    }

    std::vector<std::pair<std::string, int>> auth_connects;
    std::vector<std::pair<std::string, int>> trade_connects;
    int auth_closes = 0;
    int auth_state = LINKSTATE_CLOSED;
    bool refuse_connect = false;
    SLinkCallbacks auth_callbacks;
    NetDataCallback trade_data = nullptr;
    std::vector<SPosted> posted;
};
