// The socket kit on loopback: connection, data, close and failure events with their codes.
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "RecordingSocket.h"
#include "platform/HostLookup.h"
#include "platform/SocketError.h"

using namespace std::chrono_literals;

namespace {

constexpr long kAllEvents = FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

// A listening kit socket on loopback that takes one connection into Server.
class SocketPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(listener_.Create(SOCK_STREAM, kAllEvents));
        ASSERT_TRUE(listener_.Listen());
        listener_.AcceptInto = &server_;
        port_ = listener_.LocalPort();
        ASSERT_NE(port_, 0);
    }

    // Connects client to the listener and waits until both ends stand.
    void ConnectClient(const char* host = "127.0.0.1") {
        ASSERT_TRUE(client_.Create(SOCK_STREAM, kAllEvents));
        if (!client_.Connect(host, port_)) {
            ASSERT_EQ(platform::GetLastSocketError(), WSAEWOULDBLOCK);
        }
        ASSERT_TRUE(RunMainLoopUntil([&] {
            return client_.Has(FD_CONNECT) && server_.GetSocketHandle() != INVALID_SOCKET;
        }));
        ASSERT_EQ(client_.ErrorOf(FD_CONNECT), 0);
    }

    CRecordingSocket listener_;
    CRecordingSocket server_;
    CRecordingSocket client_;
    unsigned short port_ = 0;
};

TEST_F(SocketPairTest, ConnectsExchangesBytesAndReportsTheOrderlyClose) {
    ConnectClient();
    // Windows reports the socket writable right after the connection is made.
    ASSERT_TRUE(RunMainLoopUntil([&] { return client_.Has(FD_WRITE); }));

    ASSERT_EQ(client_.Send("hello", 5), 5);
    ASSERT_TRUE(RunMainLoopUntil([&] { return server_.Received == "hello"; }));
    ASSERT_EQ(server_.Send("world", 5), 5);
    ASSERT_TRUE(server_.ShutDown(SHUT_WR));

    // The bytes come first, then one FD_CLOSE with code 0.
    ASSERT_TRUE(RunMainLoopUntil([&] { return client_.Has(FD_CLOSE); }));
    EXPECT_EQ(client_.Received, "world");
    EXPECT_EQ(client_.ErrorOf(FD_CLOSE), 0);
    EXPECT_FALSE(RunMainLoopUntil([&] { return client_.Count(FD_CLOSE) > 1; }, 50ms));
}

TEST_F(SocketPairTest, ConnectsToAHostNameAfterTheLookUp) {
    ConnectClient("localhost");
    ASSERT_EQ(client_.Send("x", 1), 1);
    EXPECT_TRUE(RunMainLoopUntil([&] { return server_.Received == "x"; }));
}

TEST_F(SocketPairTest, APeerResetArrivesAsCloseWith10054) {
    ConnectClient();
    const linger abort_on_close{1, 0};
    ASSERT_TRUE(server_.SetSockOpt(SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof(abort_on_close)));
    server_.Close();
    ASSERT_TRUE(RunMainLoopUntil([&] { return client_.Has(FD_CLOSE); }));
    EXPECT_EQ(client_.ErrorOf(FD_CLOSE), WSAECONNRESET);
}

TEST_F(SocketPairTest, AHandlerThatDoesNotReadHearsAgainOnlyAfterItReads) {
    ConnectClient();
    server_.ReadOnReceive = false;
    ASSERT_EQ(client_.Send("abc", 3), 3);
    ASSERT_TRUE(RunMainLoopUntil([&] { return server_.Has(FD_READ); }));
    // The bytes still wait, yet no second event comes while nobody reads.
    EXPECT_FALSE(RunMainLoopUntil([&] { return server_.Count(FD_READ) > 1; }, 50ms));
    char one = 0;
    ASSERT_EQ(server_.Receive(&one, 1), 1);
    EXPECT_TRUE(RunMainLoopUntil([&] { return server_.Count(FD_READ) == 2; }));
}

TEST_F(SocketPairTest, AFullSocketReportsWouldBlockThenWritable) {
    ConnectClient();
    server_.ReadOnReceive = false;
    ASSERT_TRUE(RunMainLoopUntil([&] { return client_.Has(FD_WRITE); }));
    const int writes_before = client_.Count(FD_WRITE);
    const std::string block(65536, 'z');
    size_t sent = 0;
    int result = 0;
    for (int i = 0; i < 10000; ++i) {
        result = client_.Send(block.data(), static_cast<int>(block.size()));
        if (result < 0) {
            break;
        }
        sent += static_cast<size_t>(result);
    }
    ASSERT_EQ(result, SOCKET_ERROR);
    ASSERT_EQ(platform::GetLastSocketError(), WSAEWOULDBLOCK);
    // The reader catches up; the writer hears it may send again.
    server_.ReadOnReceive = true;
    server_.Drain();
    ASSERT_TRUE(RunMainLoopUntil([&] {
        return client_.Count(FD_WRITE) > writes_before && server_.Received.size() == sent;
    }));
}

TEST_F(SocketPairTest, AHandlerMayDeleteItsSocket) {
    auto doomed = std::make_unique<CRecordingSocket>();
    ASSERT_TRUE(doomed->Create(SOCK_STREAM, kAllEvents));
    bool deleted = false;
    doomed->After = [&](long event) {
        if (event == FD_READ) {
            deleted = true;
            doomed.reset();  // destroys this very closure: nothing of it is touched afterwards
        }
    };
    doomed->Connect("127.0.0.1", port_);
    ASSERT_TRUE(RunMainLoopUntil([&] { return server_.GetSocketHandle() != INVALID_SOCKET; }));
    ASSERT_EQ(server_.Send("bye", 3), 3);
    ASSERT_TRUE(server_.ShutDown(SHUT_WR));
    EXPECT_TRUE(RunMainLoopUntil([&] { return deleted; }));
    // The peer's close found no socket to report to (and nothing ran on the deleted one).
    EXPECT_FALSE(RunMainLoopUntil([] { return false; }, 30ms));
}

TEST_F(SocketPairTest, AHandlerMayConnectItsSocketAnew) {
    ConnectClient();
    CRecordingSocket second_server;
    client_.ReadOnReceive = false;
    bool reconnected = false;
    client_.After = [&](long event) {
        if (event == FD_READ && !reconnected) {
            // Without reading: the new socket (likely on the same descriptor number) must not
            // inherit the old one's unread state.
            reconnected = true;
            listener_.AcceptInto = &second_server;
            client_.Close();
            ASSERT_TRUE(client_.Create(SOCK_STREAM, kAllEvents));
            client_.Connect("127.0.0.1", port_);
        }
    };
    ASSERT_EQ(server_.Send("a", 1), 1);
    ASSERT_TRUE(RunMainLoopUntil([&] {
        return client_.Count(FD_CONNECT) == 2 && second_server.GetSocketHandle() != INVALID_SOCKET;
    }));
    client_.ReadOnReceive = true;
    ASSERT_EQ(second_server.Send("b", 1), 1);
    EXPECT_TRUE(RunMainLoopUntil([&] { return client_.Received == "b"; }));
    listener_.AcceptInto = nullptr;
}

// The fault hook ends the connections to one peer with the code given: the owner hears it once
// (not the orderly close the peer's side of the shutdown would look like), every transfer fails
// with it, and the socket works again once connected anew.
TEST_F(SocketPairTest, TheFaultHookEndsTheConnectionsToAPeerWithTheCodeGiven) {
    ConnectClient();
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    peer.sin_port = htons(port_);
    // Only the client's socket has the listener's address as its peer.
    EXPECT_EQ(platform::EndConnectionsTo(peer, WSAECONNABORTED), 1u);
    EXPECT_EQ(platform::EndConnectionsTo(peer, WSAECONNABORTED), 0u);
    char byte = 0;
    EXPECT_EQ(client_.Send("x", 1), SOCKET_ERROR);
    EXPECT_EQ(platform::GetLastSocketError(), WSAECONNABORTED);
    EXPECT_EQ(client_.Receive(&byte, 1), SOCKET_ERROR);
    EXPECT_EQ(platform::GetLastSocketError(), WSAECONNABORTED);
    ASSERT_TRUE(RunMainLoopUntil([&] { return client_.Has(FD_CLOSE) && server_.Has(FD_CLOSE); }));
    EXPECT_EQ(client_.ErrorOf(FD_CLOSE), WSAECONNABORTED);
    EXPECT_EQ(server_.ErrorOf(FD_CLOSE), 0);
    EXPECT_FALSE(RunMainLoopUntil([&] { return client_.Count(FD_CLOSE) > 1; }, 50ms));

    // Connected anew, the socket carries bytes again.
    CRecordingSocket second_server;
    listener_.AcceptInto = &second_server;
    client_.Close();
    ASSERT_TRUE(client_.Create(SOCK_STREAM, kAllEvents));
    client_.Connect("127.0.0.1", port_);
    ASSERT_TRUE(RunMainLoopUntil([&] {
        return client_.Count(FD_CONNECT) == 2 && second_server.GetSocketHandle() != INVALID_SOCKET;
    }));
    ASSERT_EQ(client_.Send("y", 1), 1);
    EXPECT_TRUE(RunMainLoopUntil([&] { return second_server.Received == "y"; }));

    // Closed before the loop turns, the socket hears nothing of its end.
    EXPECT_EQ(platform::EndConnectionsTo(peer, WSAECONNRESET), 1u);
    client_.Close();
    EXPECT_FALSE(RunMainLoopUntil([&] { return client_.Count(FD_CLOSE) > 1; }, 50ms));
    listener_.AcceptInto = nullptr;
}

TEST(AsyncSocketTest, ARefusedConnectionArrivesAsConnectWith10061) {
    // A port that nothing listens on: bound once, then released.
    CRecordingSocket probe;
    ASSERT_TRUE(probe.Create(SOCK_STREAM, kAllEvents));
    const unsigned short port = probe.LocalPort();
    probe.Close();

    CRecordingSocket client;
    ASSERT_TRUE(client.Create(SOCK_STREAM, kAllEvents));
    EXPECT_FALSE(client.Connect("127.0.0.1", port));
    EXPECT_EQ(platform::GetLastSocketError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(RunMainLoopUntil([&] { return client.Has(FD_CONNECT); }));
    EXPECT_EQ(client.ErrorOf(FD_CONNECT), WSAECONNREFUSED);
    // A failed attempt produces nothing else.
    EXPECT_FALSE(RunMainLoopUntil([&] { return client.Events.size() > 1; }, 50ms));
}

TEST(AsyncSocketTest, ALookUpFailureReachesTheConnectHandler) {
    // Longer than any name may be, so no name server is asked.
    const std::string unresolvable(300, 'a');
    CRecordingSocket client;
    ASSERT_TRUE(client.Create(SOCK_STREAM, kAllEvents));
    EXPECT_FALSE(client.Connect(unresolvable.c_str(), 80));
    EXPECT_EQ(platform::GetLastSocketError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(RunMainLoopUntil([&] { return client.Has(FD_CONNECT); }));
    EXPECT_EQ(client.ErrorOf(FD_CONNECT), WSAHOST_NOT_FOUND);
}

TEST(AsyncSocketTest, AClosedSocketHearsNothingOfItsLookUp) {
    const std::string unresolvable(300, 'b');
    {
        CRecordingSocket client;
        ASSERT_TRUE(client.Create(SOCK_STREAM, kAllEvents));
        client.Connect(unresolvable.c_str(), 80);
        client.Close();
        // A second look-up of the same name takes as long; once it is back (and a little later)
        // the first one's result has come and gone without reaching the closed socket.
        bool second_done = false;
        ASSERT_NE(
            platform::StartHostLookup(
                unresolvable, [&](platform::HostLookupId,
                                  const platform::SHostLookupResult&) { second_done = true; }),
            0u);
        ASSERT_TRUE(RunMainLoopUntil([&] { return second_done; }));
        EXPECT_FALSE(RunMainLoopUntil([&] { return !client.Events.empty(); }, 100ms));
    }
}

TEST(AsyncSocketTest, DatagramsCarrySourceAndEmptyOnesDoNotStallTheSocket) {
    CRecordingSocket receiver;
    CRecordingSocket sender;
    receiver.ReadOnReceive = false;
    ASSERT_TRUE(receiver.Create(SOCK_DGRAM, FD_READ | FD_CLOSE));
    ASSERT_TRUE(sender.Create(SOCK_DGRAM, FD_READ | FD_CLOSE));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(receiver.LocalPort());

    std::string got;
    sockaddr_in from{};
    receiver.After = [&](long event) {
        if (event == FD_READ) {
            char buffer[64];
            const int n = receiver.ReceiveFrom(buffer, sizeof(buffer), &from);
            if (n > 0) {
                got.append(buffer, static_cast<size_t>(n));
            }
        }
    };
    ASSERT_EQ(sender.SendTo("", 0, to), 0);
    ASSERT_EQ(sender.SendTo("data", 4, to), 4);
    ASSERT_TRUE(RunMainLoopUntil([&] { return got == "data"; }));
    EXPECT_EQ(ntohs(from.sin_port), sender.LocalPort());

    // A datagram longer than the buffer fails the read with WSAEMSGSIZE, as on Windows.
    receiver.After = nullptr;
    const std::string big(100, 'q');
    ASSERT_EQ(sender.SendTo(big.data(), static_cast<int>(big.size()), to), 100);
    ASSERT_TRUE(RunMainLoopUntil([&] { return receiver.Count(FD_READ) == 2; }));
    char small[10];
    EXPECT_EQ(receiver.ReceiveFrom(small, sizeof(small), &from), SOCKET_ERROR);
    EXPECT_EQ(platform::GetLastSocketError(), WSAEMSGSIZE);
}

TEST(AsyncSocketTest, OperationsWithoutASocketFailWithNotASocket) {
    CRecordingSocket none;
    char byte = 0;
    EXPECT_EQ(none.Send(&byte, 1), SOCKET_ERROR);
    EXPECT_EQ(platform::GetLastSocketError(), WSAENOTSOCK);
    EXPECT_EQ(none.Receive(&byte, 1), SOCKET_ERROR);
    EXPECT_FALSE(none.Connect("127.0.0.1", 1));
    EXPECT_EQ(platform::GetLastSocketError(), WSAENOTSOCK);
    none.Close();  // harmless
    ASSERT_TRUE(none.Create(SOCK_STREAM));
    EXPECT_FALSE(none.Create(SOCK_STREAM));  // one socket per object
    EXPECT_EQ(platform::GetLastSocketError(), WSAEINVAL);
}

}  // namespace
