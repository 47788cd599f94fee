// One order round trip through the trading library, logged in at the simulated broker: Open of one
// lot, the gateway's answer, its order return and trade return, until the trade-data listener
// hears of the fill. Only the client's share is timed, at the socket (this program's send, recv
// and epoll_wait stand in front of the C library's):
//   out: from the Open call to the return of the send() that hands the request's frame to the
//        socket;
//   in:  from the first recv() that reads the answer's bytes to the listener's notice of the fill,
//        less the time the loop spent waiting in epoll_wait for more bytes meanwhile.
// Baseline, in the same run: a bare jsoncpp write of the same request (as the gateway recorded
// it) and one send() of it on a loopback TCP connection whose peer waits in recv() for it, as the
// gateway waits for the client's (waking the reader is part of a send()'s cost: bare_idle_peer_us
// shows the same without it), plus a bare recv() and jsoncpp parse of the same answer, order
// return and trade return (as the gateway's book holds them). The goal is
// the client's share within 3x of it. The simulated gateway's own time (Python: RC4, GBK, JSON and
// the book, about 0.1 ms an order) and the loopback's are the rest of the round trip, reported
// apart as gateway_us and never in the ratio. A close of the lot (not timed) follows each round.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <json/json.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BrokerClient.h"
#include "ChildProcess.h"
#include "TradeKit/OrderEntry.h"
#include "qvEngine/json/JsonText.h"

namespace {

using qvbench::Clock;

// The calling thread's CPU time: on a loaded machine the wall-clock windows also hold the time
// other programs had the core.
std::chrono::nanoseconds ThreadCpu() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// What the socket calls of the main thread saw in the current round.
struct SProbe {
    bool armed = false;
    bool sent = false;
    bool reading = false;  // from the first read of the answer to the listener's notice
    int tradeFd = -1;
    Clock::time_point sentAt;
    Clock::time_point firstReadAt;
    std::chrono::nanoseconds sentCpu{};
    std::chrono::nanoseconds firstReadCpu{};
    Clock::duration waited{};  // in epoll_wait while reading
};
// The last read of bytes on the trade link, in any round.
Clock::time_point g_lastTradeRead;
SProbe g_probe;
thread_local bool t_mainThread = false;

// A trade link without bytes this long has nothing more of the last round to deliver.
constexpr std::chrono::milliseconds kQuiet(30);

// The trade request's frame: more than a heartbeat's bare header.
constexpr size_t kMinRequestBytes = 64;

template <typename Fn>
Fn Real(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t send(int fd, const void* buffer, size_t length, int flags) {
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, int)>("send");
    const ssize_t sent = real(fd, buffer, length, flags);
    if (t_mainThread && g_probe.armed && !g_probe.sent && sent > 0 && length >= kMinRequestBytes &&
        (g_probe.tradeFd < 0 || fd == g_probe.tradeFd)) {
        g_probe.sent = true;
        g_probe.sentAt = Clock::now();
        g_probe.sentCpu = ThreadCpu();
        g_probe.tradeFd = fd;
    }
    return sent;
}

extern "C" ssize_t recv(int fd, void* buffer, size_t length, int flags) {
    static const auto real = Real<ssize_t (*)(int, void*, size_t, int)>("recv");
    const ssize_t got = real(fd, buffer, length, flags);
    if (t_mainThread && got > 0 && fd == g_probe.tradeFd) {
        g_lastTradeRead = Clock::now();
    }
    if (t_mainThread && g_probe.armed && g_probe.sent && !g_probe.reading && got > 0 &&
        fd == g_probe.tradeFd && (flags & MSG_PEEK) == 0) {
        g_probe.reading = true;
        g_probe.firstReadAt = Clock::now();
        g_probe.firstReadCpu = ThreadCpu();
    }
    return got;
}

extern "C" int epoll_wait(int epfd, epoll_event* events, int count, int timeout) {
    static const auto real = Real<int (*)(int, epoll_event*, int, int)>("epoll_wait");
    if (!(t_mainThread && g_probe.reading)) {
        return real(epfd, events, count, timeout);
    }
    const Clock::time_point start = Clock::now();
    const int result = real(epfd, events, count, timeout);
    g_probe.waited += Clock::now() - start;
    return result;
}

namespace {

// Hears the fill's notice and closes the reading window at that moment.
class FillListener : public tradeKit::ISyncInfoListener {
public:
    void OnSyncInfo(int kind) override {
        if (kind == tradeKit::kTradeInfoDeal && g_probe.reading && !heard) {
            heard = true;
            heardAt = Clock::now();
            heardCpu = ThreadCpu();
            g_probe.reading = false;
        }
    }
    bool heard = false;
    Clock::time_point heardAt;
    std::chrono::nanoseconds heardCpu{};
};

// A connected loopback TCP pair for the baseline's send and recv.
struct SLoopbackPair {
    int client = -1;
    int server = -1;
    bool Open() {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return false;
        }
        client = socket(AF_INET, SOCK_STREAM, 0);
        const bool connected =
            connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        server = accept(listener, nullptr, nullptr);
        close(listener);
        // As the broker links: no small write waits for the peer's acknowledgement.
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return connected && server >= 0;
    }
    // A peer that waits in recv() for the request, as the gateway waits for the client's: the
    // send() then wakes it, as the client's send() wakes the gateway.
    void StartWaitingPeer() {
        peer = std::thread([this] {
            std::vector<char> buffer(64 * 1024);
            for (;;) {
                const ssize_t got = recv(server, buffer.data(), buffer.size(), 0);
                if (got <= 0) {
                    return;
                }
                peerRead.fetch_add(static_cast<size_t>(got), std::memory_order_release);
            }
        });
    }
    ~SLoopbackPair() {
        if (peer.joinable()) {
            shutdown(server, SHUT_RDWR);
            peer.join();
        }
        close(client);
        close(server);
    }
    std::thread peer;
    std::atomic<size_t> peerRead{0};
};

// The bare baseline of one round: the request written and sent, the three incoming texts read
// and parsed. Returns its time; the peer's side is not timed.
Clock::duration BareRound(SLoopbackPair& pair,
                          const Json::Value& request,
                          const std::vector<std::string>& incoming) {
    static const Json::StreamWriterBuilder writer = [] {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        return builder;
    }();
    static const std::unique_ptr<Json::CharReader> reader(
        Json::CharReaderBuilder().newCharReader());
    Clock::duration total{};
    const size_t peerReadBefore = pair.peerRead.load(std::memory_order_acquire);
    Clock::time_point start = Clock::now();
    const std::string text = Json::writeString(writer, request);
    const bool sent =
        send(pair.client, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
    total += Clock::now() - start;
    if (pair.peer.joinable()) {
        // The waiting peer reads it; nothing more is sent before it has.
        while (sent &&
               pair.peerRead.load(std::memory_order_acquire) < peerReadBefore + text.size()) {
            std::this_thread::yield();
        }
    } else {
        std::vector<char> drain(text.size() + 1);
        size_t drained = 0;
        while (sent && drained < text.size()) {
            const ssize_t got = recv(pair.server, drain.data(), drain.size(), 0);
            if (got <= 0) {
                break;
            }
            drained += static_cast<size_t>(got);
        }
    }
    for (const std::string& message : incoming) {
        if (send(pair.server, message.data(), message.size(), 0) !=
            static_cast<ssize_t>(message.size())) {
            continue;
        }
        std::vector<char> buffer(message.size());
        start = Clock::now();
        size_t read = 0;
        while (read < buffer.size()) {
            const ssize_t got = recv(pair.client, buffer.data() + read, buffer.size() - read, 0);
            if (got <= 0) {
                break;
            }
            read += static_cast<size_t>(got);
        }
        Json::Value parsed;
        std::string errors;
        reader->parse(buffer.data(), buffer.data() + read, &parsed, &errors);
        benchmark::DoNotOptimize(parsed);
        total += Clock::now() - start;
    }
    return total;
}

// The first order request the gateway recorded, whole ([code, id, header, body]).
Json::Value RecordedRequest(const qvsim::CBrokerProcess& broker) {
    for (const Json::Value& frame : broker.Records("trade_gateway", "frame")) {
        const Json::Value& request = frame["json"];
        if (request.isArray() && request.size() > 3 && request[0] == 2001) {
            return request;
        }
    }
    return Json::Value();
}

// The answer, the order return and the trade return of the book's first order, as texts.
std::vector<std::string> IncomingTexts(const qvsim::CBrokerProcess& broker,
                                       const Json::Value& request,
                                       int investor) {
    Json::Value books;
    qvEngine::JsonText::Parse(qvsim::ReadWholeFile(broker.RunFile("order_book.json")), &books);
    const Json::Value& book = books[std::to_string(investor)];
    Json::Value answer(Json::arrayValue);
    answer.append(2001);
    answer.append(request[1]);
    answer.append(Json::Value(Json::arrayValue)).append(10000);
    Json::Value orderReturn(Json::arrayValue);
    orderReturn.append(3003);
    orderReturn.append(book["orders"][0]);
    Json::Value tradeReturn(Json::arrayValue);
    tradeReturn.append(3000);
    tradeReturn.append(book["trades"][0]);
    return {qvEngine::JsonText::Write(answer), qvEngine::JsonText::Write(orderReturn),
            qvEngine::JsonText::Write(tradeReturn)};
}

Json::Value OrderObject(int direction, int64_t price) {
    Json::Value order(Json::objectValue);
    order["direction"] = direction;
    order["instrument_id"] = "rb2410";
    order["hedge_flag"] = 0;
    order["volume"] = 1;
    order["price"] = static_cast<Json::Int64>(price);
    return order;
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double Us(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void BM_OrderRoundTrip(benchmark::State& state) {
    t_mainThread = true;
    qvbench::BrokerClient client;
    if (!client.StartBroker(state)) {
        return;
    }
    tradeKit::InitModule();
    qvbench::LoginNotes notes;
    if (!client.LogIn(notes)) {
        state.SkipWithError("the log-in did not complete");
        tradeKit::ExitModule();
        return;
    }
    FillListener listener;
    tradeKit::Subscribe4TradeInfo(tradeKit::kTradeInfoDeal, &listener);
    SLoopbackPair pair;
    SLoopbackPair waitingPair;
    if (!pair.Open() || !waitingPair.Open()) {
        state.SkipWithError("no loopback pair");
        tradeKit::ExitModule();
        return;
    }
    waitingPair.StartWaitingPeer();
    Json::Value request;
    std::vector<std::string> incoming;
    std::vector<double> out;
    std::vector<double> in;
    std::vector<double> shares;  // out + in
    std::vector<double> gateway;
    std::vector<double> bare;
    std::vector<double> bareIdlePeer;
    std::vector<double> outCpu;
    std::vector<double> inCpu;
    for (auto _ : state) {
        const int tradeFd = g_probe.tradeFd;
        g_probe = SProbe{};
        g_probe.tradeFd = tradeFd;
        listener.heard = false;
        Json::Value order = OrderObject(0, 3450);
        g_probe.armed = true;
        const Clock::time_point start = Clock::now();
        const std::chrono::nanoseconds startCpu = ThreadCpu();
        const int opened = tradeKit::Open(order, nullptr);
        qvsim::RunLoopUntil([&] { return listener.heard; }, std::chrono::seconds(20));
        g_probe.armed = false;
        if (opened != 1 || !listener.heard || !g_probe.sent) {
            state.SkipWithError("the order did not round-trip");
            break;
        }
        const Clock::duration outgoing = g_probe.sentAt - start;
        const Clock::duration incomingShare =
            (listener.heardAt - g_probe.firstReadAt) - g_probe.waited;
        state.SetIterationTime(std::chrono::duration<double>(outgoing + incomingShare).count());
        out.push_back(Us(outgoing));
        in.push_back(Us(incomingShare));
        shares.push_back(Us(outgoing + incomingShare));
        outCpu.push_back(Us(g_probe.sentCpu - startCpu));
        inCpu.push_back(Us(listener.heardCpu - g_probe.firstReadCpu));
        gateway.push_back(Us((listener.heardAt - start) - outgoing - incomingShare));
        if (request.isNull()) {
            request = RecordedRequest(client.Broker());
            incoming = IncomingTexts(client.Broker(), request, tradeKit::UserId());
        }
        bare.push_back(Us(BareRound(waitingPair, request, incoming)));
        bareIdlePeer.push_back(Us(BareRound(pair, request, incoming)));
        // The lot is closed again, so that every round meets the same book.
        Json::Value closing = OrderObject(0, 3450);
        closing["pos_type"] = 0;
        listener.heard = false;
        std::vector<tradeKit::Position> positions;
        tradeKit::Close(closing);
        qvsim::RunLoopUntil(
            [&] {
                tradeKit::GetPositions(tradeKit::UserId(), positions);
                return positions.empty();
            },
            std::chrono::seconds(20));
        // Whatever the close still brings is read before the next round starts.
        qvsim::RunLoopUntil([] { return Clock::now() - g_lastTradeRead > kQuiet; },
                            std::chrono::seconds(5));
    }
    tradeKit::PrepareQuit();
    tradeKit::ExitModule();
    if (!shares.empty()) {
        // Medians: a loaded machine's preemptions fall on either side now and then.
        state.counters["out_us"] = Median(out);
        state.counters["in_us"] = Median(in);
        state.counters["client_us"] = Median(shares);
        state.counters["bare_us"] = Median(bare);
        // The same without a peer waiting in recv(): its send() wakes nobody.
        state.counters["bare_idle_peer_us"] = Median(bareIdlePeer);
        state.counters["ratio"] = Median(shares) / Median(bare);
        state.counters["gateway_us"] = Median(gateway);
        // The main thread's CPU time in the same windows (the waits in epoll_wait take next to
        // none): what the client's share is once the core's other users are left out.
        state.counters["out_cpu_us"] = Median(outCpu);
        state.counters["in_cpu_us"] = Median(inCpu);
    }
}
BENCHMARK(BM_OrderRoundTrip)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace
