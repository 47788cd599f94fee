// Values and small records of the trader node's interface (node type 3): the trade-sync kinds, the
// data a user load fetches, the behaviour-control callbacks, the key of the stop legs kept per
// position, a user's capital entry and the arguments of the template and settlement operations.
#pragma once

#include <map>
#include <string>

#include "qvEngine/RefObj.h"
#include "qvEngine/records/SPos.h"
#include "qvEngine/records/SSubmitInfo.h"
#include "qvEngine/records/WinlossStrategy.h"

struct SCapitalParam;
struct CommissionTmpl;
struct MarginTmpl;

// Kinds of a trade-sync notification (the mask of ITradeSyncObserver::Update). Every registered
// observer receives every notification with the full mask and tests the bits it cares about.
enum ETradeSyncKind : unsigned {
    TRADE_SYNC_STRATEGY = 0x1,  // position legs or conditional orders changed
    TRADE_SYNC_CAPITAL = 0x2,
    TRADE_SYNC_POSITION = 0x4,
    TRADE_SYNC_SUBMIT = 0x8,  // orders changed; also sent after every submitted operation
    TRADE_SYNC_TRADED = 0x10,
    TRADE_SYNC_STRATEGY_ALERT = 0x20000,  // sent by the strategy node
    // Subscription flags only: also register the observer for order returns / order-log lines.
    TRADE_SYNC_RTN = 0x1000000,
    TRADE_SYNC_ORDER_LOG = 0x2000000,
    // An order went to the cancelled state and is about to leave the store (sent with 0x8).
    TRADE_SYNC_SUBMIT_END = 0x4000000,
};

// Which data of a user a load or synchronisation fetches.
enum EUserDataFlag : unsigned {
    USER_DATA_CAPITAL = 0x2,        // synchronisation only: the capital records alone
    USER_DATA_CALC_CAPITAL = 0x80,  // positions, orders and capital, then the local computation
    USER_DATA_COMMISSION = 0x200,   // commission rates (2020)
    USER_DATA_MARGIN = 0x800,       // margin rates (2029)
    USER_DATA_SETTLEMENT_LIST = 0x4000,   // settlement list (2069)
    USER_DATA_CLEAR_QUEUE = 0x10000,      // synchronisation only: empty the parallel runner
    USER_DATA_EXCHANGE_RATE = 0x8000000,  // currency exchange rates (2201)
    USER_DATA_ALL = 0xFFFFFFFFu,
};

// One user's load or synchronisation request. Sets of it are ordered by user, flags, mode.
struct SUserSyncParam {
    int UserId = 0;
    unsigned Flags = 0;  // EUserDataFlag bits
    int Mode = 0;        // synchronisation: nonzero skips the rate queries

    bool operator<(const SUserSyncParam& o) const {
        if (UserId != o.UserId) {
            return UserId < o.UserId;
        }
        if (Flags != o.Flags) {
            return Flags < o.Flags;
        }
        return Mode < o.Mode;
    }
};

// The behaviour-control check: false refuses the operation before anything is built or sent.
using SubmitCheckCallback = bool (*)(qvEngine::SSubmitInfo* info);
// Told of every operation that passed the check, before its command is built.
using SubmitNotifyCallback = void (*)(qvEngine::SSubmitInfo* info);

struct SSubmitCallbacks {
    SubmitCheckCallback Check = nullptr;
    SubmitNotifyCallback Notify = nullptr;
};

// What a caller tells its user when an operation was not sent (CMD_RET_DISCONNECTED).
inline constexpr const char kGatewayLinkBrokenText[] = "与交易网关的连接可能已断开";

// Key of the take-profit and stop-loss legs kept per position.
struct PositionLegsKey {
    qvEngine::SPos Pos;
    std::string OrderId;

    // Applied with the stored key as this: a stored key with an order id matches the same order
    // id whatever the positions; one without matches an empty order id and an equal position.
    bool Matches(const PositionLegsKey& other) const {
        if (!OrderId.empty()) {
            return OrderId == other.OrderId;
        }
        return other.OrderId.empty() && Pos == other.Pos;
    }
};

// The legs kept under one key.
struct PositionLegs {
    PositionLegsKey Key;
    qvEngine::RefPtr<WinlossStrategy> TakeProfit;
    qvEngine::RefPtr<WinlossStrategy> StopLoss;
};

// One key of a peak query of trailing legs.
struct SStrategyPeakKey {
    int UserId = 0;
    PositionLegsKey Key;
};

// A user's capital records.
struct CapitalEntry {
    int Loaded = 0;        // 0 while a load or recomputation runs, 1 once applied
    int BaseCurrency = 0;  // local number of the base currency, from the last capital answer
    std::map<int, qvEngine::RefPtr<SCapitalParam>> Capitals;  // by local currency number

    CapitalEntry();
    CapitalEntry(const CapitalEntry&);
    CapitalEntry& operator=(const CapitalEntry&);
    ~CapitalEntry();
};

// Operation codes of the template operations.
enum ETemplateOperation : int {
    TEMPLATE_OP_CREATE = 0,
    TEMPLATE_OP_UPDATE = 1,
    TEMPLATE_OP_DELETE = 2,
};

// Argument of the commission template operation.
struct CommissionOperate : public qvEngine::RefObj {
    int Operation = TEMPLATE_OP_CREATE;
    int TemplateId = 0;                         // template to update or delete
    qvEngine::RefPtr<CommissionTmpl> Template;  // template to create or update (may be null)

    CommissionOperate();
    ~CommissionOperate() override;
};

// Argument of the margin template operation.
struct MarginOperate : public qvEngine::RefObj {
    int Operation = TEMPLATE_OP_CREATE;
    int TemplateId = 0;
    qvEngine::RefPtr<MarginTmpl> Template;

    MarginOperate();
    ~MarginOperate() override;
};

// Argument of the settlement statement query.
struct SSettlementQuery {
    int UserId = 1;
    int Currency = 0;
    std::string FromDay;  // first trading day, "yyyy-mm-dd"
    std::string ToDay;    // last trading day
};
