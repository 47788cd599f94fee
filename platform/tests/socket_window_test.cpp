// The helper window's procedure: which handler an event message reaches, and the log lines of
// the messages it drops.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "RecordingSocket.h"
#include "platform/SocketError.h"
#include "platform/SocketHelperWindow.h"
#include "qvEngine/Log.h"

namespace {

using platform::CSocketHelperWindow;
using platform::MakeSocketEventParam;

std::string EventLogText() {
    std::ifstream in(qvEngine::CLog::instance()->Path());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int CountLines(const std::string& text, const std::string& line) {
    int count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        ++count;
    }
    return count;
}

class SocketWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An idle datagram socket: it has a table index and a handle, and no bytes wait on it.
        ASSERT_TRUE(socket_.Create(SOCK_DGRAM, FD_READ | FD_CLOSE));
        socket_.ReadOnReceive = false;
    }

    intptr_t Send(uintptr_t handle, long event, int error) {
        return window_.WindowProc(
            WM_SOCKETEX_NOTIFY + static_cast<unsigned>(socket_.GetTableIndex()), handle,
            MakeSocketEventParam(event, error));
    }
    uintptr_t Handle() const { return static_cast<uintptr_t>(socket_.GetSocketHandle()); }

    // How many times line was added to the event log while run() ran.
    int LinesAddedBy(const std::string& line, const std::function<void()>& run) {
        const int before = CountLines(EventLogText(), line);
        run();
        return CountLines(EventLogText(), line) - before;
    }

    CSocketHelperWindow& window_ = CSocketHelperWindow::Instance();
    CRecordingSocket socket_;
};

TEST_F(SocketWindowTest, EachEventReachesItsHandlerWithTheErrorOfTheHighWord) {
    struct SCase {
        long Event;
        long Handler;  // the event the recording socket files the call under; 0: none
    };
    const SCase cases[] = {
        {FD_CONNECT, FD_CONNECT},
        {FD_WRITE, FD_WRITE},
        {FD_ACCEPT, FD_ACCEPT},
        {FD_CLOSE, FD_CLOSE},
        {FD_FORCEREAD, FD_READ},
        {FD_OOB, 0},
        {0x40, 0},
    };
    for (const SCase& c : cases) {
        socket_.Events.clear();
        EXPECT_EQ(Send(Handle(), c.Event, WSAECONNABORTED), 0);
        if (c.Handler == 0) {
            EXPECT_TRUE(socket_.Events.empty()) << "event " << c.Event;
        } else {
            ASSERT_EQ(socket_.Events.size(), 1u) << "event " << c.Event;
            EXPECT_EQ(socket_.Events[0], (SSocketEvent{c.Handler, WSAECONNABORTED}));
        }
    }
}

TEST_F(SocketWindowTest, AReadEventWithNothingWaitingCallsNoHandler) {
    const std::string line = "socket WindowProc FD_READ nBytes = 0, nErrorCode = 0";
    EXPECT_EQ(LinesAddedBy(line, [&] { Send(Handle(), FD_READ, 0); }), 0);
    EXPECT_TRUE(socket_.Events.empty());

    // On a socket that asks for it, the dropped event leaves one line.
    socket_.SetZeroReadLogging(1);
    EXPECT_EQ(LinesAddedBy(line, [&] { Send(Handle(), FD_READ, 0); }), 1);
    EXPECT_TRUE(socket_.Events.empty());

    // An error is reported even with nothing to read.
    Send(Handle(), FD_READ, WSAENETDOWN);
    ASSERT_EQ(socket_.Events.size(), 1u);
    EXPECT_EQ(socket_.Events[0], (SSocketEvent{FD_READ, WSAENETDOWN}));
}

TEST_F(SocketWindowTest, MessagesForAnotherSocketAreLoggedAndDropped) {
    EXPECT_EQ(LinesAddedBy("socket WindowProc hSocket == INVALID_SOCKET",
                           [&] { Send(static_cast<uintptr_t>(INVALID_SOCKET), FD_CLOSE, 0); }),
              1);
    EXPECT_EQ(LinesAddedBy("socket WindowProc pSocket->m_SocketData.hSocket != hSocket",
                           [&] { Send(Handle() + 1000, FD_CLOSE, 0); }),
              1);
    EXPECT_TRUE(socket_.Events.empty());

    // The socket of that index was closed: its late event finds an empty entry.
    const uintptr_t old_handle = Handle();
    socket_.Close();
    EXPECT_EQ(
        LinesAddedBy("socket WindowProc pSocket == NULL", [&] { Send(old_handle, FD_READ, 0); }),
        1);
    EXPECT_TRUE(socket_.Events.empty());
}

TEST_F(SocketWindowTest, MessagesOutsideTheTableAndUnknownLookUpsAreIgnored) {
    const unsigned beyond = WM_SOCKETEX_NOTIFY + static_cast<unsigned>(window_.TableSize());
    EXPECT_EQ(window_.WindowProc(beyond, Handle(), MakeSocketEventParam(FD_CLOSE, 0)), 0);
    EXPECT_EQ(window_.WindowProc(WM_SOCKETEX_GETHOST, 987654321u, MakeSocketEventParam(0, 0)), 0);
    EXPECT_EQ(window_.WindowProc(1000, 0, 0), 0);
    EXPECT_TRUE(socket_.Events.empty());
}

}  // namespace
