#include "ScriptNotices.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "qvEngine/Log.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/nodes/qvClientMisc.h"
#include "qvEngine/nodes/qvScript.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"
#include "qvTime/GmtTime.h"

namespace script {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::MessageMgr;

namespace {

// The exchange's day starts 480 minutes (UTC+8) before the UTC day the minutes count from.
constexpr int64_t kZoneMinutes = 480;

void SendText(unsigned subCode, const std::string& text) {
    MessageMgr::Instance()->Send(MSG_SCRIPT_NOTICE, subCode,
                                 reinterpret_cast<intptr_t>(text.c_str()));
}

void OnClientMessage(const Json::Value& notice) {
    auto* misc = qvGetNode<qvClientMisc>(NODE_CLIENT_MISC);
    auto* time = qvGetNode<qvTime>(NODE_TIME);
    if (misc == nullptr || time == nullptr) {
        qvEngine::CLog::instance()->Error("[Script ] [客户消息无处存放, 丢弃]");
        return;
    }
    qvEngine::RefPtr<qvEngine::SClientMsg> message = new qvEngine::SClientMsg;
    message->Time = time->GetServerTime();
    message->Text = JsonRead::String(JsonRead::At(notice, 1));
    misc->GetClientMsgList()->push_back(message);
    MessageMgr::Instance()->Post(MSG_SCRIPT_NOTICE, SCRIPT_MSG_STORED, 0);
}

// [4521, [text, seconds, number]]: the number in hundredths.
void OnDayValue(const Json::Value& notice) {
    const Json::Value& items = JsonRead::At(notice, 1);
    const double hundredfold = JsonRead::Double(JsonRead::At(items, 2)) * 100;
    if (!std::isfinite(hundredfold) || hundredfold <= std::numeric_limits<int>::min() - 1.0 ||
        hundredfold >= std::numeric_limits<int>::max() + 1.0) {
        qvEngine::CLog::instance()->Error("[Script ] [日值超出范围, 丢弃]");
        return;
    }
    qvEngine::SPTraderDayValue value;
    value.Text = JsonRead::String(JsonRead::At(items, 0));
    value.Value = static_cast<int>(hundredfold);
    value.Date = GmtTime(JsonRead::UInt(JsonRead::At(items, 1))).Format("%Y-%m-%d");
    MessageMgr::Instance()->Send(MSG_SCRIPT_NOTICE, SCRIPT_DAY_VALUE,
                                 reinterpret_cast<intptr_t>(&value));
}

void OnMinuteMark(const Json::Value& notice) {
    qvScript* node = qvGetNode<qvScript>(NODE_SCRIPT);
    auto* time = qvGetNode<qvTime>(NODE_TIME);
    if (node == nullptr || time == nullptr) {
        qvEngine::CLog::instance()->Error("[Script ] [没有时间节点, 丢弃分钟标记]");
        return;
    }
    if (!SetMinuteMark(notice, time->GetDayStart(), node->GetMinuteMarks())) {
        qvEngine::CLog::instance()->Error("[Script ] [分钟标记的时间超出范围, 丢弃]");
        return;
    }
    MessageMgr::Instance()->Post(MSG_SCRIPT_NOTICE, SCRIPT_TIMES_CHANGED, 0);
}

// [60005, text, seconds].
void OnTimedText(const Json::Value& notice) {
    const int64_t seconds = JsonRead::Int64(JsonRead::At(notice, 2));
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1000;
    if (seconds > kLimit || seconds < -kLimit) {
        qvEngine::CLog::instance()->Error("[Script ] [定时消息的秒数超出范围, 丢弃]");
        return;
    }
    SendText(SCRIPT_TIMED_TEXT, JsonRead::String(JsonRead::At(notice, 1)));
    MessageMgr::Instance()->Send(MSG_SCRIPT_NOTICE, SCRIPT_TIMED_TEXT_MS,
                                 static_cast<intptr_t>(seconds * 1000));
}

}  // namespace

// Minutes are unsigned: a negative count, like one too large, gives a time out of range.
bool SetMinuteMark(const Json::Value& notice, unsigned dayStart, qvEngine::MinuteMarkMap* marks) {
    const Json::Value& pair = JsonRead::At(notice, 2);
    const Json::Value& minutesValue = JsonRead::At(pair, 0);
    int64_t minutes = 0;
    if (!minutesValue.isNull() && !JsonRead::TryInt64(minutesValue, &minutes)) {
        minutes = 0;  // a mistyped value reads as 0, as a missing one
    }
    constexpr int64_t kMaxMinutes = std::numeric_limits<int>::max() / 60;
    if (minutes < 0 || minutes > kMaxMinutes) {
        return false;
    }
    const int64_t time = static_cast<int64_t>(dayStart) + 60 * (minutes + kZoneMinutes);
    if (time > std::numeric_limits<int>::max()) {
        return false;
    }
    const std::string key = JsonRead::String(JsonRead::At(notice, 1));
    const int a = JsonRead::Int(JsonRead::At(notice, 3));
    const int b = JsonRead::Int(JsonRead::At(notice, 4));
    qvEngine::SMinuteMark& mark = (*marks)[key][time / 60 * 60];
    mark.Time = static_cast<int>(time);
    mark.Value = JsonRead::Int(JsonRead::At(pair, 1));
    mark.Flags = (b != 1 ? 1 : 0) + (a != 0 ? 2 : 0);
    mark.Key = key;
    return true;
}

int CNotifyCmd::ProcessFeedback(Json::Value& push) {
    const Json::Value& notice = JsonRead::At(push, 1);
    const Json::Value& code = JsonRead::At(notice, 0);
    if (!JsonRead::IsInteger(code)) {
        return 2;
    }
    switch (JsonRead::Int(code, 0)) {
        case NOTICE_CLIENT_MSG:
            OnClientMessage(notice);
            break;
        case NOTICE_BACKTEST_TEXT:
            SendText(SCRIPT_BACKTEST_TEXT, JsonRead::String(JsonRead::At(notice, 1)));
            break;
        case NOTICE_DAY_VALUE:
            OnDayValue(notice);
            break;
        case NOTICE_TEXT:
            SendText(SCRIPT_TEXT, JsonRead::String(JsonRead::At(notice, 1)));
            break;
        case NOTICE_MINUTE_MARK:
            OnMinuteMark(notice);
            break;
        case NOTICE_TIMED_TEXT:
            OnTimedText(notice);
            break;
        default:
            break;
    }
    return 2;
}

}  // namespace script
