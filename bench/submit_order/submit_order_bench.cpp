// An order from the trader node's submit gate to its frame on a socket: the request built, logged
// and converted to the wire coding, the command held by the manager, then the trade link itself
// (CAsynNet: frame header, RC4, its send queue) writing the frame to a loopback TCP connection,
// the main loop given its turn; then the command withdrawn and the stored copy dropped, so that
// every round starts alike.
//
// Baseline, in the same run: a bare jsoncpp write of the same request (built beforehand) and one
// send() of its text on a loopback TCP connection to the same server. The goal is within 3x of it
// and under 25 microseconds.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <json/json.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ScratchRoot.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "link/AsynNet.h"
#include "link/FrameHeader.h"
#include "link/Rc4.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"
#include "qvTraderImpl.h"

namespace {

const char kKey[] = "0123456789abcdefghijklmnopqrstuvwxyz01";  // dummy key of the real key's shape
constexpr int kUser = 880001;

// A loopback TCP server that takes every connection and drains it in a thread of its own.
class DrainingServer {
public:
    DrainingServer() {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listen_, 4) != 0 ||
            getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::abort();
        }
        port_ = ntohs(address.sin_port);
        accept_ = std::thread([this] {
            for (;;) {
                const int fd = accept(listen_, nullptr, nullptr);
                if (fd < 0) {
                    return;
                }
                drains_.emplace_back([fd] {
                    char buffer[65536];
                    while (read(fd, buffer, sizeof buffer) > 0) {
                    }
                    close(fd);
                });
            }
        });
    }
    // Every client closed its end before.
    ~DrainingServer() {
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
        accept_.join();
        for (std::thread& drain : drains_) {
            drain.join();
        }
    }
    int port() const { return port_; }

    // A plain blocking client connection.
    int Connect() const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::abort();
        }
        return fd;
    }

private:
    int listen_ = -1;
    int port_ = 0;
    std::thread accept_;
    std::vector<std::thread> drains_;
};

// The logs keep the folder they were opened in: one scratch root for the whole run.
void UseScratchRoot() {
    static qvbench::ScratchRoot root;
}

qvEngine::RefPtr<qvEngine::SSubmitInfo> OrderWithLegs() {
    qvEngine::RefPtr<qvEngine::SSubmitInfo> info = new qvEngine::SSubmitInfo;
    info->Initiator = kUser;
    info->Pos = qvEngine::SPos("rb2410", qvEngine::TD_BUY);
    info->VolTotalOriginal = 3;
    info->Price = 3500;
    info->TakeProfit = new WinlossStrategy;
    info->TakeProfit->Type = 1;
    info->TakeProfit->Mode = 20;
    info->TakeProfit->Value = 5;
    info->StopLoss = new WinlossStrategy;
    info->StopLoss->Mode = 1;
    info->StopLoss->Value = 30;
    info->StopLoss->PriceSource = qvEngine::SExePrice(qvEngine::PK_CHASE, 2);
    return info;
}

// The trader node and the command manager, with the trade link (the network module's CAsynNet)
// connected to the server and taking the commands' payloads as the network node routes them.
class Gate {
public:
    explicit Gate(const DrainingServer& server)
        : link_(std::make_shared<const qvNet::CRc4Key>(kKey)) {
        link_.SetConnectedCallback([this] { connected_ = true; });
        if (link_.Connect("127.0.0.1", server.port()) != 1 ||
            !qvEngine::MainLoop().RunUntil([this] { return connected_; },
                                           std::chrono::seconds(10))) {
            std::abort();
        }
        hostLib::SetHeaderSource([] { return hostLib::SCmdHeader{kUser, 31, "sk-bench"}; });
        hostLib::SetLinkSender(hostLib::CMD_LINK_TRADE,
                               [this](const char* data, int length, int msgType) {
                                   if (keep_last_) {
                                       last_.assign(data, static_cast<size_t>(length));
                                   }
                                   return link_.Send(data, length, FRAME_RC4, msgType);
                               });
        core_.AddNode(NODE_TRADER, &node_);
    }
    ~Gate() {
        core_.RemoveNode(&node_);
        hostLib::SetLinkSender(hostLib::CMD_LINK_TRADE, nullptr);
        hostLib::SetHeaderSource(nullptr);
        link_.Close();
    }
    qvTraderImpl& node() { return node_; }
    // Keeps the next payload sent.
    void KeepLast() { keep_last_ = true; }
    const std::string& LastRequest() const { return last_; }

private:
    CAsynNet link_;
    bool connected_ = false;
    qvCore core_;
    hostLib::CommandMgr manager_;
    qvTraderImpl node_;
    bool keep_last_ = false;
    std::string last_;
};

void BM_SubmitToSocket(benchmark::State& state) {
    UseScratchRoot();
    DrainingServer server;
    Gate gate(server);
    qvEngine::EventLoop& loop = qvEngine::MainLoop();
    qvEngine::RefPtr<qvEngine::SSubmitInfo> info = OrderWithLegs();
    for (auto _ : state) {
        if (gate.node().SubmitOperate(info.get(), nullptr) != CMD_RET_SENT) {
            state.SkipWithError("not sent");
            break;
        }
        loop.RunReady();  // what the socket did not take yet goes out on the loop's turn
        gate.node().StopCommand(info->RequestId);  // no answer comes
        gate.node().GetSubmitInfos(kUser).Clear();
    }
    gate.KeepLast();
    gate.node().SubmitOperate(info.get(), nullptr);
    state.counters["request_bytes"] = static_cast<double>(gate.LastRequest().size());
}
BENCHMARK(BM_SubmitToSocket);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void BM_JsonWriteAndSend(benchmark::State& state) {
    UseScratchRoot();
    DrainingServer server;
    // The same request as the gate sends, read back from one sent for real.
    Json::Value request;
    {
        Gate gate(server);
        gate.KeepLast();
        qvEngine::RefPtr<qvEngine::SSubmitInfo> info = OrderWithLegs();
        gate.node().SubmitOperate(info.get(), nullptr);
        qvEngine::JsonText::Parse(gate.LastRequest(), &request);
    }
    const int fd = server.Connect();
    Json::FastWriter writer;
    std::string text;
    for (auto _ : state) {
        text = writer.write(request);
        benchmark::DoNotOptimize(send(fd, text.data(), text.size(), 0));
    }
    close(fd);
    state.counters["request_bytes"] = static_cast<double>(text.size());
}
#pragma GCC diagnostic pop
BENCHMARK(BM_JsonWriteAndSend);

}  // namespace

BENCHMARK_MAIN();
