// Quote frames per second over loopback TCP, from the socket to the market node's quote entry:
// the real-time TCP link (socket events on the main loop, reassembly, the frame's copy, the call
// of the market node found in the registry) against the baseline of a bare recv loop reading the
// same bytes from the same kind of connection. A writer thread sends the frames in both cases.
// items_per_second is quote frames per second.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "FakeMarketNode.h"
#include "FakeNetworkNode.h"
#include "link/FrameHeader.h"
#include "qvEngine/EventLoop.h"
#include "realtime/RealMarketLinks.h"

namespace {

constexpr int kFramesPerRound = 20000;
constexpr size_t kLevels = 1;

// kFramesPerRound frames of type 103, each one quote record of 82 + 16 bytes.
std::string QuoteStream() {
    const size_t packet = 82 + 16 * kLevels;
    std::string frame(qvNet::kFrameHeaderSize + packet, '\0');
    qvNet::WriteFrameHeader(frame.data(), static_cast<uint32_t>(packet), 103, 0);
    for (size_t k = 0; k < packet; ++k) {
        frame[qvNet::kFrameHeaderSize + k] = static_cast<char>(k * 7);
    }
    std::string stream;
    stream.reserve(frame.size() * kFramesPerRound);
    for (int i = 0; i < kFramesPerRound; ++i) {
        stream += frame;
    }
    return stream;
}

class CountingMarket : public FakeMarketNode {
public:
    void OnRealMarketData(const char* packet, int length, DecoderState&) override {
        benchmark::DoNotOptimize(packet[length - 1]);
        ++count;
    }
    int64_t count = 0;
};

// A listening socket on loopback and a thread that accepts one connection and writes the stream
// once per round asked for.
class CWriter {
public:
    explicit CWriter(const std::string& stream) : stream_(stream) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        socklen_t size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~CWriter() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    int Port() const { return port_; }
    void WriteRound() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++rounds_;
        }
        wake_.notify_one();
    }

private:
    void Serve() {
        const int fd = accept(listener_, nullptr, nullptr);
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || rounds_ > 0; });
            if (stop_) {
                break;
            }
            --rounds_;
            lock.unlock();
            size_t sent = 0;
            while (fd >= 0 && sent < stream_.size()) {
                const ssize_t n =
                    send(fd, stream_.data() + sent, stream_.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<size_t>(n);
            }
        }
        if (fd >= 0) {
            close(fd);
        }
    }

    const std::string& stream_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int rounds_ = 0;
    bool stop_ = false;
};

void BM_BareRecvLoop(benchmark::State& state) {
    const std::string stream = QuoteStream();
    CWriter writer(stream);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(writer.Port()));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("no connection");
        return;
    }
    std::string buffer(32 * 1024, '\0');
    for (auto _ : state) {
        writer.WriteRound();
        size_t got = 0;
        while (got < stream.size()) {
            const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                state.SkipWithError("connection lost");
                break;
            }
            benchmark::DoNotOptimize(buffer[static_cast<size_t>(n) - 1]);
            got += static_cast<size_t>(n);
        }
    }
    close(fd);
    state.SetItemsProcessed(state.iterations() * kFramesPerRound);
}
BENCHMARK(BM_BareRecvLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RealTimeLinkToMarketNode(benchmark::State& state) {
    const std::string stream = QuoteStream();
    CWriter writer(stream);
    FakeNetworkNode network;
    ScopedFakeMarket registry;  // keeps the registry alive; the counting node replaces the fake
    qvCore::Instance()->RemoveNode(&registry.node());
    CountingMarket market;
    qvCore::Instance()->AddNode(NODE_MARKET, &market);
    {
        CRealMarketTCP link(network, nullptr);
        link.Connect("127.0.0.1", writer.Port());
        for (auto _ : state) {
            const int64_t target = market.count + kFramesPerRound;
            writer.WriteRound();
            if (!qvEngine::MainLoop().RunUntil([&] { return market.count >= target; },
                                               std::chrono::seconds(10))) {
                state.SkipWithError("quotes did not arrive");
                break;
            }
        }
    }
    qvCore::Instance()->RemoveNode(&market);
    qvCore::Instance()->AddNode(NODE_MARKET, &registry.node());
    state.SetItemsProcessed(state.iterations() * kFramesPerRound);
}
BENCHMARK(BM_RealTimeLinkToMarketNode)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
