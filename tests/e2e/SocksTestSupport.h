// The SOCKS end-to-end tests' tools: owners of the sockets that write down every hook call as a
// short text ("link 2 10061", "socks 3 5", "connected", "closed 0") and keep what arrived, the
// module's proxy settings for one test, and starting a simulator.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SimProcess.h"
#include "socks/AsynTcpSocks.h"
#include "socks/AsynUdpSocks.h"
#include "socks/SocksProxy.h"

class CTestTcpLink : public CAsynTcpSocks {
public:
    std::vector<std::string> Events;
    std::string Data;

    bool Connected() const { return Has("connected"); }
    bool Ended() const {
        for (const std::string& e : Events) {
            if (e.rfind("closed", 0) == 0) {
                return true;
            }
        }
        return false;
    }
    bool Has(const std::string& event) const {
        for (const std::string& e : Events) {
            if (e == event) {
                return true;
            }
        }
        return false;
    }
    int State() {
        SLinkStatus status;
        GetStatus(&status);
        return status.State;
    }
    bool SendText(const std::string& text) {
        return Send(text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
    }

    void OnData(const char* data, int length) override { Data.append(data, length); }
    void OnConnected() override { Events.push_back("connected"); }
    void OnClosed(int error) override { Events.push_back("closed " + std::to_string(error)); }
    void OnSocksEvent(int stage, int code) override {
        Events.push_back("socks " + std::to_string(stage) + " " + std::to_string(code));
    }
    void OnLinkEvent(int event, int error) override {
        Events.push_back("link " + std::to_string(event) + " " + std::to_string(error));
    }
};

class CTestUdpLink : public CAsynUdpSocks {
public:
    std::vector<std::string> Events;
    std::vector<std::string> Datagrams;

    bool Connected() const { return Has("connected"); }
    bool Ended() const { return Has("closed"); }
    bool Has(const std::string& event) const {
        for (const std::string& e : Events) {
            if (e == event) {
                return true;
            }
        }
        return false;
    }
    int SendText(const std::string& text) {
        return SendDatagram(text.data(), static_cast<int>(text.size()));
    }

    void OnData(const char* data, int length) override { Datagrams.emplace_back(data, length); }
    void OnConnected() override { Events.push_back("connected"); }
    void OnClosed() override { Events.push_back("closed"); }
    void OnSocksEvent(int stage, int code) override {
        Events.push_back("socks " + std::to_string(stage) + " " + std::to_string(code));
    }
    void OnLinkEvent(int event, int error) override {
        Events.push_back("link " + std::to_string(event) + " " + std::to_string(error));
    }
};

// Sets the module's proxy settings for one test and clears them afterwards.
class CScopedProxy {
public:
    explicit CScopedProxy(int port,
                          const std::string& user = "",
                          const std::string& password = "") {
        SSocksProxy proxy;
        proxy.Host = "127.0.0.1";
        proxy.Port = port;
        proxy.User = user;
        proxy.Password = password;
        proxy.Enabled = true;
        SetSocksProxy(proxy);
    }
    ~CScopedProxy() { SetSocksProxy(SSocksProxy{}); }
};

// Starts a simulator of tests/sim; null (and a test failure) when it does not come up.
inline std::unique_ptr<qvsim::CSimProcess> StartSim(const std::string& script,
                                                    const std::vector<std::string>& args = {}) {
    std::string error;
    std::unique_ptr<qvsim::CSimProcess> sim = qvsim::CSimProcess::Start(script, args, &error);
    EXPECT_TRUE(sim) << error;
    return sim;
}
