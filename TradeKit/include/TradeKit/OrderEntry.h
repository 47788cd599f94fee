// Order entry: the calls with which the user interface places orders and account operations, the
// two callbacks through which it confirms them and hears their failures, and the order-ticket
// helpers. Main thread only; the callbacks are called synchronously.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "TradeKit/records/Export.h"
#include "TradeKit/records/Order.h"  // Submit_Output: the key CancelSubmit and ModifySubmit take
#include "TradeKit/records/PositionKeys.h"

namespace tradeKit {

// What a confirmation is about.
enum EConfirmKind {
    CONFIRM_OPEN = 0,
    CONFIRM_CLOSE_TODAY = 1,
    CONFIRM_CLOSE_YESTERDAY = 2,
    CONFIRM_CANCEL = 3,
    CONFIRM_REVERSE = 4,
    CONFIRM_CLEAR = 5,
    CONFIRM_CANCEL_ALL = 6,
    CONFIRM_MODIFY = 7,
    // A notice only (an order still waits for the gateway's answer); the answer is not used.
    CONFIRM_PENDING = 8,
};

// The order types a confirmation shows.
enum { ORDER_TYPE_LIMIT = 0, ORDER_TYPE_MARKET = 6 };

// What the confirmation callback is shown before anything is sent.
struct TRADEKIT_EXPORT CConfirmContent {
    int Kind = CONFIRM_OPEN;
    std::string InstrumentId;  // empty for account-wide operations
    int IsSell = 0;
    int HedgeFlag = 0;  // 0 speculation, 1 hedge
    int OrderType = ORDER_TYPE_LIMIT;
    int64_t Price = 0;  // price units
    int Volume = 0;
    std::string Text;  // the id of the order concerned
};

// Every failure text of the entries; with none set the text is dropped.
using ErrorPromptCallback = void (*)(const char* text);
// 0: do not send; any other answer, or no callback: send.
using OrderConfirmCallback = unsigned long (*)(CConfirmContent& content);

TRADEKIT_EXPORT void SetErrorPromptCallback(ErrorPromptCallback callback);
TRADEKIT_EXPORT void SetOrderConfirmCallback(OrderConfirmCallback callback);
TRADEKIT_EXPORT void PushErrorPrompt(const char* text);

// 1 when the order went to the trader node, 0 when it was refused or not sent. `out` may be null.
TRADEKIT_EXPORT int Open(Json::Value& order, Submit_Output* out);
TRADEKIT_EXPORT int Close(Json::Value& order);
// Instruments of exchanges that do not tell opening from closing.
TRADEKIT_EXPORT int Buy(Json::Value& order, Submit_Output* out);
TRADEKIT_EXPORT int Sell(Json::Value& order, Submit_Output* out);

TRADEKIT_EXPORT void Clear();
TRADEKIT_EXPORT void CancelAllSubmit();
TRADEKIT_EXPORT void ReversePos(PositionKey& key);
TRADEKIT_EXPORT void CancelSubmit(const std::string& orderId);
// Cancels the order and, once it is reported cancelled, places it again at the new price and
// volume. `orderType` is shown to the confirmation only.
TRADEKIT_EXPORT void ModifySubmit(const std::string& orderId,
                                  int orderType,
                                  int64_t price,
                                  int volume);

TRADEKIT_EXPORT int GetMaxOpenVolume(const std::string& instrument, int side, int64_t price);
TRADEKIT_EXPORT int GetMaxCloseVolume(const PositionKey& key);
TRADEKIT_EXPORT int GetMaxCloseVolume(const std::string& instrument,
                                      int isSell,
                                      int isYesterday,
                                      int isHedge);
// Rounds a positive price down to the instrument's tick: 1; else a prompt and 0.
TRADEKIT_EXPORT int CheckLimitPrice(const std::string& instrument, int64_t& price);

}  // namespace tradeKit
