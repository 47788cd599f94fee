// The state, events and status record of a server link, shared by the network module's links and
// every caller that reads a link's status through the network node.
#pragma once

enum ELinkState {
    LINKSTATE_CONNECTED = 0,
    LINKSTATE_CLOSED = 1,
    LINKSTATE_CONNECTING = 2,
};

// What happened to a link; reported with the socket error code (0 where none).
enum ELinkEvent {
    LINKEV_CONNECTING = 0,      // a direct connection attempt starts
    LINKEV_SOCKET_FAILED = 1,   // the socket could not be created
    LINKEV_CONNECT_FAILED = 2,  // the connection could not be made
    LINKEV_RECV_FAILED = 3,
    LINKEV_SEND_FAILED = 4,
    LINKEV_CLOSED = 5,  // closed by this side
};

struct SLinkStatus {
    int State = LINKSTATE_CLOSED;  // an ELinkState
    unsigned Tick = 0;             // milliseconds of the system tick counter
    int LatencyMs = -1;            // -1 while unknown
    int Reserved = 0;
};
