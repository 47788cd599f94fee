// The framed server link against the simulated broker's frame layer (tests/sim): payloads of 0
// bytes to 8 MiB under every flag combination, split at every byte and merged many to a write,
// in both directions; the trade heartbeat; and what the link does at each failure.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FramedLinkProbe.h"
#include "LoopWait.h"
#include "SimProcess.h"
#include "SocksTestSupport.h"
#include "TestBytes.h"
#include "platform/SocketError.h"
#include "qvEngine/Log.h"

using qvsim::CSimProcess;
using qvsim::RunLoopUntil;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

namespace {

const int kAllFlags[] = {0, FRAME_GZIP, FRAME_RC4, FRAME_GZIP | FRAME_RC4};

std::unique_ptr<CSimProcess> StartSim(const std::string& script, Strings args) {
    args.insert(args.end(), {"--rc4-key", kDummyRc4Key});
    std::string error;
    std::unique_ptr<CSimProcess> sim = CSimProcess::Start(script, args, &error);
    EXPECT_TRUE(sim) << error;
    return sim;
}

bool ConnectProbe(SFramedLinkProbe& probe, int port) {
    if (probe.Link->Connect("127.0.0.1", port) != 1) {
        return false;
    }
    return RunLoopUntil([&] { return probe.Connected() || probe.Ended(); }) && probe.Connected();
}

std::string Sha256Hex(const std::string& data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return qvNetTest::Hex({reinterpret_cast<const char*>(digest), sizeof digest});
}

struct SPush {
    size_t Size;
    int Flags;
};

std::string EventLogText() {
    std::ifstream log(qvEngine::CLog::instance()->Path());
    return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
}

// --push arguments for the pushes, in order.
Strings PushArgs(const std::vector<SPush>& pushes) {
    Strings args;
    for (const SPush& p : pushes) {
        args.insert(args.end(), {"--push", std::to_string(p.Size) + ":" + std::to_string(p.Flags)});
    }
    return args;
}

// Every pushed payload arrived whole, in order, followed by a zero byte.
void ExpectPushedPayloads(const SFramedLinkProbe& probe, const std::vector<SPush>& pushes) {
    ASSERT_EQ(probe.Payloads.size(), pushes.size());
    for (size_t k = 0; k < pushes.size(); ++k) {
        ASSERT_EQ(probe.Payloads[k].size(), pushes[k].Size) << "frame " << k;
        EXPECT_TRUE(probe.Payloads[k] == qvNetTest::Pattern(pushes[k].Size))
            << "frame " << k << " flags " << pushes[k].Flags;
    }
    EXPECT_TRUE(probe.EveryPayloadEndedWithZero);
}

// Server to client: pushes written under the given fault switches arrive whole and in order.
void ExpectPushesArrive(const std::vector<SPush>& pushes,
                        Strings switches,
                        std::chrono::milliseconds timeout) {
    Strings args = PushArgs(pushes);
    args.insert(args.end(), switches.begin(), switches.end());
    args.push_back("--no-echo");
    std::unique_ptr<CSimProcess> sim = StartSim("frame_echo.py", args);
    ASSERT_TRUE(sim);
    SFramedLinkProbe probe;
    ASSERT_TRUE(ConnectProbe(probe, sim->Port()));
    EXPECT_TRUE(RunLoopUntil(
        [&] { return probe.Payloads.size() >= pushes.size() || probe.Ended(); }, timeout));
    ExpectPushedPayloads(probe, pushes);
    EXPECT_EQ(probe.Status().State, LINKSTATE_CONNECTED);
}

TEST(FramedLinkE2eTest, SmallFramesWrittenByteByByteArriveWhole) {
    std::vector<SPush> pushes;
    for (int flags : kAllFlags) {
        for (size_t size : {0, 1, 11, 12, 13, 40}) {
            pushes.push_back({size, flags});
        }
    }
    // One byte per write, with a pause so that every byte boundary is a read boundary too.
    ExpectPushesArrive(pushes, {"--split", "1", "--split-delay", "0.3"}, 60s);
}

TEST(FramedLinkE2eTest, ManyFramesMergedIntoOneWriteArriveInOrder) {
    std::vector<SPush> pushes;
    for (size_t k = 0; k < 48; ++k) {
        pushes.push_back({(k * 397) % 5000, kAllFlags[k % 4]});
    }
    ExpectPushesArrive(pushes, {"--merge", "48"}, 20s);
    // The same frames as several gzip members whose headers carry every optional field.
    ExpectPushesArrive(pushes, {"--merge", "48", "--gzip-members", "3", "--gzip-header-fields"},
                       20s);
}

TEST(FramedLinkE2eTest, LargeFramesUpToEightMebibytesArriveWhole) {
    std::vector<SPush> pushes;
    for (int flags : kAllFlags) {
        for (size_t size : {4096u, 65536u, 1u << 20, 8u << 20}) {
            pushes.push_back({size, flags});
        }
    }
    // Coarse splits for the large frames: odd-sized writes that cut headers and payloads.
    ExpectPushesArrive(pushes, {"--split", "65521"}, 180s);
}

// Client to server and back: every payload the link sends reaches the server whole (its record
// holds the SHA-256 of what it decoded), and its echo comes back as the server decoded it.
TEST(FramedLinkE2eTest, SentFramesArriveWholeAndEchoBack) {
    std::unique_ptr<CSimProcess> sim = StartSim("frame_echo.py", {});
    ASSERT_TRUE(sim);
    struct SSent {
        std::string Payload;
        int Flags;
        std::string PlainAtServer;  // what the server decodes: a gzip member comes out unpacked
    };
    std::vector<SSent> sent;
    for (int flags : kAllFlags) {
        for (size_t size : {1u, 11u, 12u, 13u, 4096u, 65536u, 1u << 20, 8u << 20}) {
            const std::string plain = qvNetTest::Pattern(size);
            sent.push_back({plain, flags, plain});
        }
    }
    const std::string json = "[3003,\"42\",{\"text\":\"委托已成交\"}]";
    sent.push_back(
        {qvNetTest::GzipMember(json), FRAME_GZIP, json});  // a payload the caller compressed itself

    SFramedLinkProbe probe;
    ASSERT_EQ(probe.Link->Connect("127.0.0.1", sim->Port()), 1);
    // Frames sent while connecting wait in the queue and go out once connected.
    ASSERT_EQ(probe.Send(sent[0].Payload, sent[0].Flags), 1);
    ASSERT_TRUE(RunLoopUntil([&] { return probe.Connected() || probe.Ended(); }));
    for (size_t k = 1; k < sent.size(); ++k) {
        const std::string before = sent[k].Payload;
        ASSERT_EQ(probe.Send(sent[k].Payload, sent[k].Flags, static_cast<int>(100 + k)), 1) << k;
        ASSERT_TRUE(sent[k].Payload == before)
            << "RC4 must encipher a copy, never the caller's bytes";
    }
    EXPECT_TRUE(
        RunLoopUntil([&] { return probe.Payloads.size() >= sent.size() || probe.Ended(); }, 180s));
    ASSERT_EQ(probe.Payloads.size(), sent.size());
    for (size_t k = 0; k < sent.size(); ++k) {
        EXPECT_TRUE(probe.Payloads[k] == sent[k].PlainAtServer) << "echo " << k;
    }
    const std::vector<Json::Value> frames = sim->Records("frame");
    ASSERT_EQ(frames.size(), sent.size());
    for (size_t k = 0; k < sent.size(); ++k) {
        EXPECT_EQ(frames[k]["flags"].asInt(), sent[k].Flags) << k;
        EXPECT_EQ(frames[k]["type"].asInt(), k == 0 ? 7 : static_cast<int>(100 + k)) << k;
        EXPECT_EQ(frames[k]["length"].asUInt64(), sent[k].Payload.size()) << k;
        EXPECT_TRUE(frames[k]["header_ok"].asBool()) << k;
        EXPECT_EQ(frames[k]["sha256"].asString(), Sha256Hex(sent[k].PlainAtServer)) << k;
        EXPECT_FALSE(frames[k].isMember("decode_error")) << k;
    }
}

TEST(FramedLinkE2eTest, HeartbeatAnswerSetsTheLatencyAndNeverReachesTheDataCallback) {
    std::unique_ptr<CSimProcess> gateway =
        StartSim("trade_gateway.py", {"--heartbeat-delay", "120", "--echo"});
    ASSERT_TRUE(gateway);
    SFramedLinkProbe probe;
    EXPECT_EQ(probe.Status().LatencyMs, -1);
    ASSERT_TRUE(ConnectProbe(probe, gateway->Port()));
    const unsigned tickBefore = probe.Status().Tick;

    const std::string heartbeat = std::string("[3,[7001,\"session-key\"]]\n") + '\0';
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(probe.Send(heartbeat, 0, FRAME_HEARTBEAT), 1);
    const unsigned tickWritten = probe.Status().Tick;  // set when the heartbeat was written
    EXPECT_LT(tickWritten - tickBefore, 10000u);
    ASSERT_TRUE(RunLoopUntil([&] { return probe.Heartbeats == 1 || probe.Ended(); }));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - sent);
    const SLinkStatus status = probe.Status();
    // The gateway's 120 ms on the link's millisecond tick (one tick short at most), and no more
    // than this test waited.
    EXPECT_GE(status.LatencyMs, 120 - 1);
    EXPECT_LE(status.LatencyMs, waited.count() + 1);
    EXPECT_EQ(status.Tick - tickWritten, static_cast<unsigned>(status.LatencyMs));
    EXPECT_TRUE(probe.Payloads.empty());

    // An ordinary frame on the same link still reaches the data callback.
    ASSERT_EQ(probe.Send("[1,\"x\"]", FRAME_RC4, 9), 1);
    ASSERT_TRUE(RunLoopUntil([&] { return !probe.Payloads.empty(); }));
    EXPECT_EQ(probe.Payloads, (Strings{"[1,\"x\"]"}));
    EXPECT_EQ(probe.Heartbeats, 1);
    const std::vector<Json::Value> frames = gateway->Records("frame");
    ASSERT_GE(frames.size(), 1u);
    EXPECT_TRUE(frames[0]["heartbeat"]["nul_terminated"].asBool());
}

TEST(FramedLinkE2eTest, AFrameOverTheCapClosesTheLinkAsAReceiveFailure) {
    std::unique_ptr<CSimProcess> sim =
        StartSim("frame_echo.py", {"--push", "10", "--garbage", "huge", "--no-echo"});
    ASSERT_TRUE(sim);
    SFramedLinkProbe probe;
    ASSERT_TRUE(ConnectProbe(probe, sim->Port()));
    ASSERT_TRUE(RunLoopUntil([&] { return probe.Ended(); }));
    EXPECT_EQ(probe.Events, (Strings{"event 0 0", "connected", "event 3 10040", "closed 10040"}));
    EXPECT_EQ(probe.Status().State, LINKSTATE_CLOSED);
    EXPECT_TRUE(probe.Payloads.empty());
}

TEST(FramedLinkE2eTest, DamagedGzipIsDroppedWithALogLineAndTheLinkGoesOn) {
    std::unique_ptr<CSimProcess> bad =
        StartSim("frame_echo.py", {"--push", "300:1", "--push", "5000:3", "--garbage", "gzip-crc"});
    ASSERT_TRUE(bad);
    SFramedLinkProbe probe;
    ASSERT_TRUE(ConnectProbe(probe, bad->Port()));
    // The simulator damages its echo too: it comes back as a third damaged frame.
    ASSERT_EQ(probe.Send("ping", 0), 1);
    ASSERT_TRUE(RunLoopUntil([&] { return !bad->Records("frame").empty(); }));
    EXPECT_FALSE(RunLoopUntil([&] { return !probe.Payloads.empty() || probe.Ended(); }, 500ms));
    EXPECT_EQ(probe.Status().State, LINKSTATE_CONNECTED);

    const std::string text = EventLogText();
    EXPECT_NE(text.find("[Network] [丢弃数据帧 127.0.0.1:" + std::to_string(bad->Port()) +
                        " 消息类型:7 长度:"),
              std::string::npos);
    EXPECT_NE(text.find("gzip数据错误"), std::string::npos);
}

// A member whose content and CRC are sound is delivered whatever its header CRC and size field
// say; zero bytes after it are ignored with a log line.
TEST(FramedLinkE2eTest, LooselyFramedGzipIsDeliveredAndTheBytesAfterItLogged) {
    const std::vector<SPush> pushes = {{300, FRAME_GZIP}, {5000, FRAME_GZIP | FRAME_RC4}};
    Strings args = PushArgs(pushes);
    args.insert(args.end(), {"--garbage", "gzip-loose", "--no-echo"});
    std::unique_ptr<CSimProcess> sim = StartSim("frame_echo.py", args);
    ASSERT_TRUE(sim);
    SFramedLinkProbe probe;
    ASSERT_TRUE(ConnectProbe(probe, sim->Port()));
    ASSERT_TRUE(
        RunLoopUntil([&] { return probe.Payloads.size() >= pushes.size() || probe.Ended(); }));
    ExpectPushedPayloads(probe, pushes);

    const std::string text = EventLogText();
    EXPECT_NE(text.find("[Network] [gzip数据后有多余字节 127.0.0.1:" + std::to_string(sim->Port()) +
                        " 消息类型:7 长度:"),
              std::string::npos);
    EXPECT_NE(text.find("多余字节:7]"), std::string::npos);
}

TEST(FramedLinkE2eTest, WhatTheLinkCannotFrameOrReadIsRefusedAndTheLinkGoesOn) {
    std::unique_ptr<CSimProcess> sim = StartSim("frame_echo.py", {"--push", "64:2", "--no-echo"});
    ASSERT_TRUE(sim);
    SFramedLinkProbe probe(nullptr);  // no RC4 key
    ASSERT_TRUE(ConnectProbe(probe, sim->Port()));
    // The pushed RC4 frame cannot be read: dropped, not delivered as ciphertext.
    EXPECT_FALSE(RunLoopUntil([&] { return !probe.Payloads.empty() || probe.Ended(); }, 300ms));

    EXPECT_EQ(probe.Send("secret", FRAME_RC4), 0);  // never sent in clear instead
    const std::string overCap(size_t{qvNet::kMaxFramePayload} + 1, 'x');
    EXPECT_EQ(probe.Send(overCap, 0), 0);
    ASSERT_EQ(probe.Send("plain", 0), 1);
    ASSERT_TRUE(RunLoopUntil([&] { return !sim->Records("frame").empty(); }));
    EXPECT_FALSE(RunLoopUntil([&] { return sim->Records("frame").size() > 1; }, 300ms));
    EXPECT_EQ(sim->Records("frame")[0]["payload_hex"].asString(), qvNetTest::Hex("plain"));
    EXPECT_EQ(probe.Status().State, LINKSTATE_CONNECTED);
    EXPECT_EQ(probe.Events, (Strings{"event 0 0", "connected"}));
}

TEST(FramedLinkE2eTest, PeerCloseAndResetReachTheOwnerWithTheirCodes) {
    // The socket reports the peer's end either as a read of nothing (a receive failure with
    // code 0, then closed) or as its close event alone; both end in the closed callback.
    struct SCase {
        const char* Switch;
        Strings Expected;
        Strings OrExpected;
    };
    const SCase cases[] = {
        {"--close-after",
         {"event 0 0", "connected", "event 3 0", "closed 0"},
         {"event 0 0", "connected", "closed 0"}},
        {"--reset-after",
         {"event 0 0", "connected", "event 3 10054", "closed 10054"},
         {"event 0 0", "connected", "closed 10054"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Switch);
        std::unique_ptr<CSimProcess> sim = StartSim("frame_echo.py", {c.Switch, "1", "--no-echo"});
        ASSERT_TRUE(sim);
        SFramedLinkProbe probe;
        ASSERT_TRUE(ConnectProbe(probe, sim->Port()));
        ASSERT_EQ(probe.Send("bye", FRAME_RC4), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return probe.Ended(); }));
        EXPECT_TRUE(probe.Events == c.Expected || probe.Events == c.OrExpected)
            << testing::PrintToString(probe.Events);
        EXPECT_EQ(probe.Status().State, LINKSTATE_CLOSED);
        // Sending now fails at once and keeps nothing for later.
        EXPECT_EQ(probe.Send("after", 0), 0);
        EXPECT_EQ(probe.Events.back().rfind("event 4 ", 0), 0u);
    }
}

TEST(FramedLinkE2eTest, RefusedConnectionAndClosingBySelf) {
    int closedPort = 0;
    {
        std::unique_ptr<CSimProcess> gone = StartSim("frame_echo.py", {});
        ASSERT_TRUE(gone);
        closedPort = gone->Port();
    }
    SFramedLinkProbe refused;
    ASSERT_EQ(refused.Link->Connect("127.0.0.1", closedPort), 1);
    EXPECT_EQ(refused.Status().State, LINKSTATE_CONNECTING);
    ASSERT_TRUE(RunLoopUntil([&] { return refused.Ended(); }));
    EXPECT_EQ(refused.Events, (Strings{"event 0 0", "event 2 10061", "closed 10061"}));
    EXPECT_EQ(refused.Status().State, LINKSTATE_CLOSED);

    std::unique_ptr<CSimProcess> sim = StartSim("frame_echo.py", {});
    ASSERT_TRUE(sim);
    SFramedLinkProbe probe;
    ASSERT_TRUE(ConnectProbe(probe, sim->Port()));
    EXPECT_EQ(probe.Link->Close(), 1);
    EXPECT_EQ(probe.Link->Close(), 1);  // already closed: no second event
    EXPECT_EQ(probe.Events, (Strings{"event 0 0", "connected", "event 5 0"}));
    EXPECT_EQ(probe.Status().State, LINKSTATE_CLOSED);
    EXPECT_EQ(probe.Send("late", 0), 0);

    // The same object connects again; what failed while it was closed is not sent then.
    ASSERT_TRUE(ConnectProbe(probe, sim->Port()));
    ASSERT_EQ(probe.Send("fresh", 0), 1);
    ASSERT_TRUE(RunLoopUntil([&] { return !probe.Payloads.empty(); }));
    EXPECT_EQ(probe.Payloads, (Strings{"fresh"}));
    const std::vector<Json::Value> frames = sim->Records("frame");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]["payload_hex"].asString(), "6672657368");
}

TEST(FramedLinkE2eTest, ACallbackThatClosesOrDeletesTheLinkStopsDelivery) {
    const std::vector<SPush> pushes = {{10, 0}, {20, 2}, {30, 1}};
    for (const bool deleteLink : {false, true}) {
        SCOPED_TRACE(deleteLink ? "delete" : "close");
        std::unique_ptr<CSimProcess> sim = StartSim("frame_echo.py", [&] {
            Strings args = PushArgs(pushes);
            args.insert(args.end(), {"--merge", "3", "--no-echo"});
            return args;
        }());
        ASSERT_TRUE(sim);
        SFramedLinkProbe probe;
        probe.AfterPayload = [&] {
            if (deleteLink) {
                probe.Link.reset();
            } else {
                probe.Link->Close();
            }
        };
        ASSERT_TRUE(ConnectProbe(probe, sim->Port()));
        ASSERT_TRUE(RunLoopUntil([&] { return !probe.Payloads.empty(); }));
        EXPECT_FALSE(RunLoopUntil([&] { return probe.Payloads.size() > 1; }, 300ms));
        EXPECT_EQ(probe.Payloads, (Strings{qvNetTest::Pattern(10)}));
    }
}

TEST(FramedLinkE2eTest, FramesGoThroughTheSocksProxy) {
    std::unique_ptr<CSimProcess> sim = StartSim("frame_echo.py", {});
    std::string error;
    std::unique_ptr<CSimProcess> proxy =
        CSimProcess::Start("socks5_proxy.py", {"--user", "trader", "--password", "pw"}, &error);
    ASSERT_TRUE(sim);
    ASSERT_TRUE(proxy) << error;
    CScopedProxy settings(proxy->Port(), "trader", "pw");
    SFramedLinkProbe probe;
    ASSERT_TRUE(ConnectProbe(probe, sim->Port()));
    EXPECT_EQ(probe.Events, (Strings{"connected"}));  // no direct-connection event via a proxy
    const std::string payload = qvNetTest::Pattern(70000);
    ASSERT_EQ(probe.Send(payload, FRAME_GZIP | FRAME_RC4), 1);
    ASSERT_TRUE(RunLoopUntil([&] { return !probe.Payloads.empty() || probe.Ended(); }, 20s));
    ASSERT_EQ(probe.Payloads.size(), 1u);
    EXPECT_TRUE(probe.Payloads[0] == payload);
}

}  // namespace
