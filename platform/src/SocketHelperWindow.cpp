#include "platform/SocketHelperWindow.h"

#include "platform/AsyncSocketEx.h"
#include "platform/SocketError.h"
#include "qvEngine/Log.h"

namespace platform {

CSocketHelperWindow& CSocketHelperWindow::Instance() {
    // Never destroyed: sockets of modules may outlive static destruction order.
    static CSocketHelperWindow* const window = new CSocketHelperWindow;
    return *window;
}

CSocketHelperWindow::~CSocketHelperWindow() = default;

CAsyncSocketEx* CSocketHelperWindow::SocketAt(size_t index) const {
    return index < table_.size() ? table_[index].Socket : nullptr;
}

size_t CSocketHelperWindow::Attach(CAsyncSocketEx* socket) {
    for (size_t i = 0; i < table_.size(); ++i) {
        if (table_[i].Socket == nullptr && table_[i].PendingPosts == 0) {
            table_[i].Socket = socket;
            return i;
        }
    }
    table_.push_back(SSlot{socket, 0});
    return table_.size() - 1;
}

void CSocketHelperWindow::Detach(size_t index, const CAsyncSocketEx* socket) {
    if (index < table_.size() && table_[index].Socket == socket) {
        table_[index].Socket = nullptr;
    }
}

void CSocketHelperWindow::Post(size_t index, uintptr_t handle, intptr_t lParam) {
    ++table_[index].PendingPosts;
    qvEngine::MainLoop().Post(this, WM_SOCKETEX_NOTIFY + static_cast<unsigned>(index), handle,
                              lParam);
}

void CSocketHelperWindow::OnPostedMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    if (msg >= WM_SOCKETEX_NOTIFY) {
        const size_t index = msg - WM_SOCKETEX_NOTIFY;
        if (index < table_.size() && table_[index].PendingPosts > 0) {
            --table_[index].PendingPosts;
        }
    }
    WindowProc(msg, wParam, lParam);
}

void CSocketHelperWindow::OnHostLookupDone(HostLookupId id, const SHostLookupResult& result) {
    CAsyncSocketEx* socket = FindLookup(id);
    if (socket != nullptr) {
        socket->TakeLookupResult(result);
    }
    WindowProc(WM_SOCKETEX_GETHOST, static_cast<uintptr_t>(id),
               MakeSocketEventParam(0, result.Error));
}

CAsyncSocketEx* CSocketHelperWindow::FindLookup(HostLookupId id) const {
    if (id == 0) {
        return nullptr;
    }
    for (const SSlot& slot : table_) {
        if (slot.Socket != nullptr && slot.Socket->lookup_ == id) {
            return slot.Socket;
        }
    }
    return nullptr;
}

intptr_t CSocketHelperWindow::WindowProc(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    const long event = static_cast<long>(lParam & 0xFFFF);
    const int errorCode = static_cast<int>((static_cast<uintptr_t>(lParam) >> 16) & 0xFFFF);
    if (msg == WM_SOCKETEX_GETHOST) {
        CAsyncSocketEx* socket = FindLookup(static_cast<HostLookupId>(wParam));
        if (socket != nullptr) {
            socket->ConnectAfterLookup(errorCode);
        }
        return 0;
    }
    if (msg < WM_SOCKETEX_NOTIFY || msg - WM_SOCKETEX_NOTIFY >= table_.size()) {
        return 0;
    }
    CAsyncSocketEx* socket = table_[msg - WM_SOCKETEX_NOTIFY].Socket;
    qvEngine::CLog* log = qvEngine::CLog::instance();
    if (socket == nullptr) {
        log->Report("socket WindowProc pSocket == NULL");
        return 0;
    }
    if (static_cast<intptr_t>(wParam) == INVALID_SOCKET) {
        log->Report("socket WindowProc hSocket == INVALID_SOCKET");
        return 0;
    }
    if (static_cast<intptr_t>(wParam) != socket->GetSocketHandle()) {
        log->Report("socket WindowProc pSocket->m_SocketData.hSocket != hSocket");
        return 0;
    }
    RouteEvent(socket, event, errorCode);
    return 0;
}

void CSocketHelperWindow::RouteEvent(CAsyncSocketEx* socket, long event, int errorCode) {
    switch (event) {
        case FD_CONNECT:
            socket->OnConnect(errorCode);
            break;
        case FD_READ: {
            int waiting = 0;
            if (!socket->GetPendingBytes(&waiting)) {
                errorCode = GetLastSocketError();
            }
            if (waiting == 0 && errorCode == 0) {
                if (socket->GetZeroReadLogging() == 1) {
                    qvEngine::CLog::instance()->Report(
                        "socket WindowProc FD_READ nBytes = %d, nErrorCode = %d", waiting,
                        errorCode);
                }
                break;
            }
            socket->OnReceive(errorCode);
            break;
        }
        case FD_WRITE:
            socket->OnSend(errorCode);
            break;
        case FD_ACCEPT:
            socket->OnAccept(errorCode);
            break;
        case FD_CLOSE:
            socket->OnClose(errorCode);
            break;
        case FD_FORCEREAD:
            socket->OnReceive(errorCode);
            break;
        default:
            break;
    }
}

}  // namespace platform
