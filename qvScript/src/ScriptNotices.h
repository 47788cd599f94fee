// The service's push processor: server pushes of the codes 10002 to 10006 carry a notice
// [notice code, arguments...] as element 1, which becomes a window message, a client message or a
// minute mark.
//
//   115    [115, text]                        a client message for the client-misc node's list
//                                             (stamped with the server clock), then
//                                             MSG_SCRIPT_NOTICE / SCRIPT_MSG_STORED posted
//   4518   [4518, text]                       SCRIPT_BACKTEST_TEXT sent with the text
//   4521   [4521, [text, seconds, number]]    SCRIPT_DAY_VALUE sent with an SPTraderDayValue
//   60001  [60001, text]                      SCRIPT_TEXT sent with the text
//   60004  [60004, key, [minutes, value], a, b]   a minute mark of the node, then
//                                             SCRIPT_TIMES_CHANGED posted
//   60005  [60005, text, seconds]             SCRIPT_TIMED_TEXT sent with the text, then
//                                             SCRIPT_TIMED_TEXT_MS with the milliseconds
//
// Anything else, and a notice whose code is not an integer, changes nothing. A notice whose
// numbers do not fit what it makes is dropped with a log line. Registered once by the node's
// start; never sent. Main thread only.
#pragma once

#include <json/value.h>

#include <string>

#include "hostLib/Command.h"
#include "qvEngine/script/ProgramRecords.h"

namespace script {

inline constexpr int kFirstPushCode = 10002;
inline constexpr int kLastPushCode = 10006;

enum ENoticeCode : int {
    NOTICE_CLIENT_MSG = 115,
    NOTICE_BACKTEST_TEXT = 4518,
    NOTICE_DAY_VALUE = 4521,
    NOTICE_TEXT = 60001,
    NOTICE_MINUTE_MARK = 60004,
    NOTICE_TIMED_TEXT = 60005,
};

class CNotifyCmd : public hostLib::ICommand {
public:
    // Handles one push [push code, notice]; always 2.
    int ProcessFeedback(Json::Value& push) override;
    void BuildRequest() override {}
    std::string GetDescription() override { return "服务器端的通知消息..."; }
};

// Sets the minute mark of notice [60004, key, [minutes, value], a, b] in marks, for the day that
// starts at dayStart (seconds): the mark's time is dayStart + 60 * (minutes + 480). False (and
// nothing changed) when that time does not fit SMinuteMark::Time.
bool SetMinuteMark(const Json::Value& notice, unsigned dayStart, qvEngine::MinuteMarkMap* marks);

}  // namespace script
