// An order from the trader node's submit gate to its frame on a socket: the request built, logged
// and converted to the wire coding, the command held by the manager, the frame header and RC4
// written as the trade link does, and one send() on a local socket; then the command withdrawn
// and the stored copy dropped, so that every round starts alike.
//
// Baseline, in the same run: a bare jsoncpp write of the same request (built beforehand) and one
// send() of its text on the same socket. The goal is within 3x of it and under 25 microseconds.
#include <benchmark/benchmark.h>
#include <json/json.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "ScratchRoot.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "link/FrameHeader.h"
#include "link/Rc4.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"
#include "qvTraderImpl.h"

namespace {

const char kKey[] = "0123456789abcdefghijklmnopqrstuvwxyz01";  // dummy key of the real key's shape
constexpr int kUser = 880001;

// A local stream socket whose far end a thread keeps draining.
class DrainedSocket {
public:
    DrainedSocket() {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0) {
            std::abort();
        }
        drain_ = std::thread([this] {
            char buffer[65536];
            while (read(fds_[1], buffer, sizeof buffer) > 0) {
            }
        });
    }
    ~DrainedSocket() {
        shutdown(fds_[0], SHUT_RDWR);
        close(fds_[0]);
        drain_.join();
        close(fds_[1]);
    }
    int fd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
    std::thread drain_;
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

// The trader node and the command manager, with the trade link writing frames to the socket.
class Gate {
public:
    explicit Gate(const DrainedSocket& socket) : key_(kKey) {
        hostLib::SetHeaderSource([] { return hostLib::SCmdHeader{kUser, 31, "sk-bench"}; });
        hostLib::SetLinkSender(hostLib::CMD_LINK_TRADE, [this, fd = socket.fd()](const char* data,
                                                                                 int length,
                                                                                 int msgType) {
            frame_.resize(qvNet::kFrameHeaderSize + length);
            qvNet::WriteFrameHeader(frame_.data(), length, static_cast<uint16_t>(msgType), 2);
            key_.Apply(data, frame_.data() + qvNet::kFrameHeaderSize, length);
            last_ = std::string(data, length);
            return send(fd, frame_.data(), frame_.size(), 0) == static_cast<ssize_t>(frame_.size())
                       ? 1
                       : -1;
        });
        core_.AddNode(NODE_TRADER, &node_);
    }
    ~Gate() {
        core_.RemoveNode(&node_);
        hostLib::SetLinkSender(hostLib::CMD_LINK_TRADE, nullptr);
        hostLib::SetHeaderSource(nullptr);
    }
    qvTraderImpl& node() { return node_; }
    const std::string& LastRequest() const { return last_; }

private:
    qvCore core_;
    hostLib::CommandMgr manager_;
    qvTraderImpl node_;
    qvNet::CRc4Key key_;
    std::string frame_;
    std::string last_;
};

void BM_SubmitToSocket(benchmark::State& state) {
    UseScratchRoot();
    DrainedSocket socket;
    Gate gate(socket);
    qvEngine::RefPtr<qvEngine::SSubmitInfo> info = OrderWithLegs();
    for (auto _ : state) {
        if (gate.node().SubmitOperate(info.get(), nullptr) != CMD_RET_SENT) {
            state.SkipWithError("not sent");
            break;
        }
        gate.node().StopCommand(info->RequestId);  // no answer comes
        gate.node().GetSubmitInfos(kUser).Clear();
    }
    state.counters["request_bytes"] = static_cast<double>(gate.LastRequest().size());
}
BENCHMARK(BM_SubmitToSocket);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void BM_JsonWriteAndSend(benchmark::State& state) {
    UseScratchRoot();
    DrainedSocket socket;
    // The same request as the gate sends, read back from one sent for real.
    Json::Value request;
    {
        Gate gate(socket);
        qvEngine::RefPtr<qvEngine::SSubmitInfo> info = OrderWithLegs();
        gate.node().SubmitOperate(info.get(), nullptr);
        qvEngine::JsonText::Parse(gate.LastRequest(), &request);
    }
    Json::FastWriter writer;
    std::string text;
    for (auto _ : state) {
        text = writer.write(request);
        benchmark::DoNotOptimize(send(socket.fd(), text.data(), text.size(), 0));
    }
    state.counters["request_bytes"] = static_cast<double>(text.size());
}
#pragma GCC diagnostic pop
BENCHMARK(BM_JsonWriteAndSend);

}  // namespace

BENCHMARK_MAIN();
