// The socket kit's helper window: the table of live sockets and the procedure that routes their
// events. There is one, on the main loop's thread (it stands in for the hidden window that a
// Windows thread keeps for its asynchronous sockets).
//
// Messages:
//   WM_SOCKETEX_GETHOST        a host look-up ended: wParam the look-up id, high word of lParam
//                              the error
//   WM_SOCKETEX_NOTIFY + i     an event of the socket at table index i: wParam its handle, low
//                              word of lParam the event (FD_...), high word the error
// Every other message number is not the kit's and is left alone (result 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/HostLookup.h"
#include "qvEngine/EventLoop.h"

class CAsyncSocketEx;

constexpr unsigned WM_SOCKETEX_GETHOST = 1282;
constexpr unsigned WM_SOCKETEX_NOTIFY = 1283;

namespace platform {

// lParam of an event message.
inline intptr_t MakeSocketEventParam(long event, int errorCode) {
    return static_cast<intptr_t>((static_cast<uint32_t>(errorCode & 0xFFFF) << 16) |
                                 (static_cast<uint32_t>(event) & 0xFFFF));
}

class CSocketHelperWindow : public qvEngine::IMessageSink {
public:
    static CSocketHelperWindow& Instance();

    // The window procedure; always returns 0.
    intptr_t WindowProc(unsigned msg, uintptr_t wParam, intptr_t lParam);

    size_t TableSize() const { return table_.size(); }
    CAsyncSocketEx* SocketAt(size_t index) const;

private:
    friend class ::CAsyncSocketEx;

    struct SSlot {
        CAsyncSocketEx* Socket = nullptr;
        // Event messages posted for this index and not yet delivered: the index is not given to
        // another socket before they are, so a late message never reaches a stranger.
        unsigned PendingPosts = 0;
    };

    CSocketHelperWindow() = default;
    ~CSocketHelperWindow() override;

    size_t Attach(CAsyncSocketEx* socket);
    void Detach(size_t index, const CAsyncSocketEx* socket);
    void Post(size_t index, uintptr_t handle, intptr_t lParam);
    void OnPostedMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void OnHostLookupDone(HostLookupId id, const SHostLookupResult& result);
    CAsyncSocketEx* FindLookup(HostLookupId id) const;
    void RouteEvent(CAsyncSocketEx* socket, long event, int errorCode);

    std::vector<SSlot> table_;
};

}  // namespace platform
