// Message numbers delivered through MessageMgr, shared by every module. A text passed by Send
// (const char* as lParam) is valid only during the call.
#pragma once

// Market data.
constexpr unsigned MSG_MARKET_TICK =
    1344;  // posted after a batch of real-time quotes is stored; 0 / 0
constexpr unsigned MSG_MARKET_RECENT = 1347;       // posted after recent ticks are stored; 1 / 0
constexpr unsigned MSG_MARKET_SUBSCRIBE = 1350;    // requester id / const char* instrument id
constexpr unsigned MSG_MARKET_UNSUBSCRIBE = 1351;  // requester id / 0
constexpr unsigned MSG_MARKET_SPEED_TEST =
    1352;  // speed-test result for the market: user data / result

// Server links and server texts.
constexpr unsigned MSG_SERVER_TEST = 1447;  // speed-test result for the host: user data / result
constexpr unsigned MSG_SERVER_TEXT = 1452;  // sent: const char* text / the push's value or 0
constexpr unsigned MSG_LINK_MARKET = 1453;  // real-time market link: link sub-code / per sub-code
constexpr unsigned MSG_LINK_TRADE = 1454;   // trade link
constexpr unsigned MSG_LINK_AUTH = 1455;    // authentication link
constexpr unsigned MSG_LINK_MARKET_DOWN = 1456;    // market download link
constexpr unsigned MSG_LINK_MARKET_SERVER = 1458;  // market server link
constexpr unsigned MSG_LINK_QUERY = 1459;          // query link

// Application.
constexpr unsigned MSG_ERROR_PROMPT =
    1654;                                // an error text was queued for the prompt window; 0 / 0
constexpr unsigned MSG_APP_QUIT = 1758;  // the client application quits
constexpr unsigned MSG_STRATEGY_LINKED = 1767;  // strategy id / id of the related strategy
constexpr unsigned MSG_TRADE_NOTIFY = 1770;     // server push 2035: 2035 / account id
constexpr unsigned MSG_CAPITAL_CHANGE =
    1787;  // server push 2011: currency code / amount, low 32 bits
constexpr unsigned MSG_SCRIPT_NOTICE = 2224;  // trading-program service: sub-code / per sub-code

// Link sub-codes: wParam of MSG_LINK_MARKET ... MSG_LINK_QUERY.
constexpr unsigned LINK_STATE = 12;  // state changed or heartbeat answered; lParam 0
constexpr unsigned LINK_CLOSED =
    13;  // closed by the peer or by an error; lParam the socket error code
constexpr unsigned LINK_CONNECTED = 14;  // lParam 0
constexpr unsigned LINK_RESTART = 15;    // start reconnecting; lParam 0
constexpr unsigned LINK_TEXT = 17;       // always sent: lParam const char* text for the user
constexpr unsigned LINK_REAUTHED = 18;   // trade re-authentication succeeded; lParam 0
constexpr unsigned LINK_ERROR = 19;      // lParam the link event

// Sub-codes of MSG_SCRIPT_NOTICE (wParam).
constexpr unsigned SCRIPT_MSG_STORED = 12;     // posted; lParam 0
constexpr unsigned SCRIPT_TEXT = 13;           // sent; lParam const char* text
constexpr unsigned SCRIPT_TIMES_CHANGED = 14;  // posted; lParam 0
constexpr unsigned SCRIPT_TIMED_TEXT = 15;     // sent; lParam const char* text
constexpr unsigned SCRIPT_TIMED_TEXT_MS = 16;  // sent; lParam milliseconds
constexpr unsigned SCRIPT_BACKTEST_TEXT = 17;  // sent; lParam const char* text
constexpr unsigned SCRIPT_DAY_VALUE = 18;  // sent; lParam pointer to a record valid during the call
