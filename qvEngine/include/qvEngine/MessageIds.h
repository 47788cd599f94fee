// Message numbers delivered through MessageMgr, shared by every module (wParam / lParam given
// per number). A text passed by Send (const char* as lParam) is valid only during the call.
#pragma once

// Market data: after a batch of real-time quotes is stored (0 / 0); after recent ticks are
// stored (1 / 0); subscription requests (requester id / const char* instrument id, or 0); the
// speed-test result for the market's server choice (the test's user data / its result).
constexpr unsigned MSG_MARKET_TICK = 1344;
constexpr unsigned MSG_MARKET_RECENT = 1347;
constexpr unsigned MSG_MARKET_SUBSCRIBE = 1350;
constexpr unsigned MSG_MARKET_UNSUBSCRIBE = 1351;
constexpr unsigned MSG_MARKET_SPEED_TEST = 1352;

// The speed-test result for the host's network watcher (user data / result); a server text,
// always sent (const char* text / the push's value or 0).
constexpr unsigned MSG_SERVER_TEST = 1447;
constexpr unsigned MSG_SERVER_TEXT = 1452;

// Link events, one number per link (link sub-code below / per sub-code).
constexpr unsigned MSG_LINK_MARKET = 1453;  // real-time market link
constexpr unsigned MSG_LINK_TRADE = 1454;
constexpr unsigned MSG_LINK_AUTH = 1455;
constexpr unsigned MSG_LINK_MARKET_DOWN = 1456;
constexpr unsigned MSG_LINK_MARKET_SERVER = 1458;
constexpr unsigned MSG_LINK_QUERY = 1459;

// An error text was queued for the prompt window (0 / 0); the client application quits.
constexpr unsigned MSG_ERROR_PROMPT = 1654;
constexpr unsigned MSG_APP_QUIT = 1758;

// Trading: strategy id / id of the related strategy; server push 2035 (2035 / account id);
// server push 2011 (local currency code / amount, low 32 bits); trading-program service notices
// (sub-code below / per sub-code).
constexpr unsigned MSG_STRATEGY_LINKED = 1767;
constexpr unsigned MSG_TRADE_NOTIFY = 1770;
constexpr unsigned MSG_CAPITAL_CHANGE = 1787;
constexpr unsigned MSG_SCRIPT_NOTICE = 2224;

// Link sub-codes: wParam of MSG_LINK_MARKET ... MSG_LINK_QUERY, with their lParam.
constexpr unsigned LINK_STATE = 12;      // state changed or heartbeat answered; 0
constexpr unsigned LINK_CLOSED = 13;     // closed by the peer or an error; the socket error code
constexpr unsigned LINK_CONNECTED = 14;  // 0
constexpr unsigned LINK_RESTART = 15;    // start reconnecting; 0
constexpr unsigned LINK_TEXT = 17;       // always sent; const char* text for the user
constexpr unsigned LINK_REAUTHED = 18;   // trade re-authentication succeeded; 0
constexpr unsigned LINK_ERROR = 19;      // the link event

// Sub-codes of MSG_SCRIPT_NOTICE (wParam), with their lParam.
constexpr unsigned SCRIPT_MSG_STORED = 12;     // posted; 0
constexpr unsigned SCRIPT_TEXT = 13;           // sent; const char* text
constexpr unsigned SCRIPT_TIMES_CHANGED = 14;  // posted; 0
constexpr unsigned SCRIPT_TIMED_TEXT = 15;     // sent; const char* text
constexpr unsigned SCRIPT_TIMED_TEXT_MS = 16;  // sent; milliseconds
constexpr unsigned SCRIPT_BACKTEST_TEXT = 17;  // sent; const char* text
constexpr unsigned SCRIPT_DAY_VALUE = 18;      // sent; a record valid during the call
