#include "TradeKit/records/TradeTime.h"

#include "DayClock.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"
#include "qvTime/GmtTime.h"
#include "qvTime/TimeWrap.h"

namespace tradeKit {

namespace {

using qvEngine::STradeSession;
using sessions::DaySeconds;
using sessions::Length;

int64_t SessionLength(const STradeSession& session) {
    return Length(DaySeconds(session.startHour, session.startMinute),
                  DaySeconds(session.endHour, session.endMinute));
}

unsigned long SumLengths(const std::vector<STradeSession>& sessions) {
    unsigned long sum = 0;
    for (const STradeSession& session : sessions) {
        sum += static_cast<unsigned long>(SessionLength(session));
    }
    return sum;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

CTradeTime::CTradeTime() = default;

CTradeTime::CTradeTime(const std::string& code) : Start{0, 0}, End{0, 0}, TradeSeconds(0) {
    ChangeAttribute(code);
}

CTradeTime::CTradeTime(const CTradeTime&) = default;
CTradeTime& CTradeTime::operator=(const CTradeTime&) = default;
CTradeTime::~CTradeTime() = default;

void CTradeTime::ChangeAttribute(const std::string& code) {
    const std::string lower = LowerAscii(code);
    std::string variety;
    Sessions.clear();
    if (qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET)) {
        variety = market->GetVariety(lower);
        market->GetTradeSessions(lower, Sessions);
    }
    if (Sessions.empty()) {
        // The day patterns of the index futures and of every other variety.
        if (variety == "if" || variety == "tf") {
            Sessions = {{9, 15, 11, 30}, {13, 0, 15, 15}};
        } else {
            Sessions = {{9, 0, 11, 30}, {13, 30, 15, 0}};
        }
    }
    TradeSeconds = SumLengths(Sessions);
    Start = {Sessions.front().startHour, Sessions.front().startMinute};
    End = {Sessions.back().endHour, Sessions.back().endMinute};
}

void CTradeTime::GetTradeTime(CHMTime& start, CHMTime& end) const {
    start.Hour = static_cast<unsigned>(Start.Hour);
    start.Minute = static_cast<unsigned>(Start.Minute);
    end.Hour = static_cast<unsigned>(End.Hour);
    end.Minute = static_cast<unsigned>(End.Minute);
}

int CTradeTime::Time2Seconds(int64_t time) const {
    const GmtTime fields(time);
    const int hour = fields.GetHour();
    if (hour < 0 || Sessions.empty()) {
        return -1;
    }
    const int64_t x = DaySeconds(hour, fields.GetMinute());
    int64_t elapsed = 0;
    for (const STradeSession& session : Sessions) {
        const int64_t s = DaySeconds(session.startHour, session.startMinute);
        const int64_t e = DaySeconds(session.endHour, session.endMinute);
        const bool holds = s <= e ? (s <= x && x <= e) : (x >= s || x <= e);
        if (holds) {
            return static_cast<int>(elapsed + Length(s, x) + fields.GetSecond());
        }
        elapsed += Length(s, e);
    }
    return -1;
}

std::string TimeFormat(int64_t time, const std::string& format) {
    return TimeWrap(time).FormatGmt(format.c_str());
}

}  // namespace tradeKit
