#include "qvEngine/session/TradingTimes.h"

#include <cstdio>
#include <cstdlib>

namespace qvEngine {

namespace {

// "-" for the evening before, then hours and minutes of the absolute time.
std::string ClockText(int time) {
    const long long seconds = std::llabs(static_cast<long long>(time));
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%s%02lld:%02lld", time < 0 ? "-" : "", seconds / 3600,
                  (seconds % 3600) / 60);
    return buf;
}

const char* KindLabel(int kind) {
    switch (kind) {
        case SIG_TRADE_START:
            return "[开始交易]";
        case SIG_TRADE_END:
            return "[结束交易]";
        case SIG_CALL_AUCTION:
            return "[集合竞价]";
        case SIG_CLOSE:
            return "[收盘]";
        case SIG_SETTLEMENT:
            return "[结算]";
        case SIG_INITIALISE:
            return "[初始化]";
        case SIG_INTRADAY_MARGIN:
            return "[切换到日内保证金]";
        case SIG_OVERNIGHT_MARGIN:
            return "[切换到隔夜保证金]";
        default:
            return nullptr;
    }
}

}  // namespace

std::string SVeriTime::GetSigFormat() const {
    std::string out;
    for (size_t i = 0; i < Times.size(); ++i) {
        const SSigTime& entry = Times[i];
        if (entry.Kind == SIG_TRADE_START && i + 1 < Times.size() &&
            (Times[i + 1].Kind == SIG_TRADE_END || Times[i + 1].Kind == SIG_CLOSE)) {
            out += ClockText(entry.Time) + "—" + ClockText(Times[i + 1].Time) + "  ";
            ++i;  // the end of the range is consumed
            continue;
        }
        if (const char* label = KindLabel(entry.Kind)) {
            out += ClockText(entry.Time) + label + "  ";
        }
    }
    return out;
}

}  // namespace qvEngine
