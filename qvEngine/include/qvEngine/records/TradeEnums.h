// Codes carried as plain ints in the trading records.
#pragma once

namespace qvEngine {

enum ETradeDirection : int {
    TD_NONE = -1,  // unset
    TD_SELL = 0,   // short
    TD_BUY = 1,    // long
};

enum ESubmitAim : int {
    AIM_SPECULATION = 1,
    AIM_HEDGE = 3,
};

// Operation code of an order or account command.
enum EOperation : int {
    OP_OPEN = 1,
    OP_CLOSE = 2,
    OP_CLEAR = 4,
    OP_CANCEL_ALL = 5,
    OP_CLOSE_ALL = 6,
    OP_REVERSE = 7,
    OP_CANCEL_AND_CLOSE = 8,
    OP_CLOSE_ONLY_AND_CLEAR = 9,
    OP_FREEZE = 10,
    OP_CLOSE_ONLY = 14,
    OP_STOP_AND_CLEAR = 16,
    OP_RESTRICT_AND_CANCEL_ALL = 17,
    OP_CLEAR_AND_CLOSE_ONLY = 21,
    OP_UNRESTRICT = 22,
    OP_REDUCE = 23,
    OP_CANCEL = 2044,
};

enum EOrderStatus : int {
    OS_SUBMITTED = -1,
    OS_REPORTED = 1,
    OS_PENDING = 2,
    OS_INVALID = 3,
    OS_PART_TRADED = 4,
    OS_TRADED = 5,
    OS_CANCELLED = 6,
    OS_FAILED = 7,
    OS_PROCESSING = 8,
    OS_DONE = 9,
    OS_CANCEL_FAILED = 10,
    OS_UPDATE_FAILED = 14,
};

// Who placed an order; -1 when the server did not say.
enum EOrderSource : int {
    SRC_TELLER = 0,
    SRC_USER = 1,
    SRC_LINKED_ACCOUNT = 2,
    SRC_ACTION = 3,
    SRC_STRATEGY = 4,
};

enum ESubmitKind : int {
    SK_ORDER = 20,      // plain order
    SK_ACTION = 21,     // account operation
    SK_STRATEGY = 22,   // edit of the attached stop legs
    SK_CONDITION = 23,  // conditional order
};

enum EPriceKind : int {
    PK_MARKET = 0,
    PK_CHASE = 1,  // chase by price levels
    PK_COUNTERPARTY = 2,
    PK_SAME_SIDE = 3,
    PK_LIMIT = 4,
    PK_SAME_SIDE_CHASE = 5,
};

enum EPrefillKind : int {
    PF_BY_TIME = 0,
    PF_BY_PRICE = 1,
};

// Position type of a conditional order.
enum EPosType : int {
    POS_YESTERDAY = 1,
    POS_TODAY = 2,
};

}  // namespace qvEngine
