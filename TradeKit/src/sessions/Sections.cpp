// The cutting of sessions into chart sections: leading pieces up to the next half hour or hour,
// then sections of the chosen length.
#include "DayClock.h"
#include "TradeKit/records/TradeTime.h"

namespace tradeKit {

namespace {

using namespace sessions;

constexpr int64_t kHalfHour = 1800;

class SectionCutter {
public:
    SectionCutter(std::vector<qvEngine::KSection>& out, int64_t end, int64_t length)
        : out_(out), end_(end), length_(length) {}

    void Cut(int64_t start) {
        current_ = start;
        if (start == end_) {
            return;
        }
        const int64_t total = Length(start, end_);
        const int minute = MinuteOf(start);
        if (minute >= 1 && minute <= 15) {
            Lead(total, 30 - minute);
            // Past the half hour up to the hour, when sections are longer than half an hour.
            if (length_ > kHalfHour && current_ != end_) {
                Lead(Length(current_, end_), 30);
            }
        } else if (minute >= 16 && minute <= 29) {
            Lead(total, 60 - minute);
        } else if (minute == 30 && length_ > kHalfHour) {
            Lead(total, 30);
        } else if (minute >= 31) {
            Lead(total, 60 - minute);
        }
        while (current_ != end_) {
            const int64_t next =
                Length(current_, end_) > length_ ? AddSeconds(current_, length_) : end_;
            Append(next);
        }
    }

private:
    // A piece of `minutes` from the current point, which ends at the session's end instead when
    // no more than that remains (remaining: seconds from the current point to the end).
    void Lead(int64_t remaining, int minutes) {
        Append(remaining > minutes * 60 ? AddSeconds(current_, minutes * 60) : end_);
    }

    void Append(int64_t next) {
        if (next != current_) {
            out_.push_back({HourOf(current_), MinuteOf(current_), HourOf(next), MinuteOf(next)});
        }
        current_ = next;
    }

    std::vector<qvEngine::KSection>& out_;
    const int64_t end_;
    const int64_t length_;
    int64_t current_ = 0;
};

}  // namespace

void CTradeTime::GetSection(std::vector<qvEngine::KSection>& out, unsigned length) const {
    int64_t seconds = length;
    if (seconds == 0) {
        seconds = TradeSeconds / 3600 >= 10 ? 3600 : kHalfHour;
    } else if (seconds < 60) {
        // Points move in whole minutes: a shorter section would never reach the end.
        seconds = 60;
    }
    for (const qvEngine::STradeSession& session : Sessions) {
        SectionCutter cutter(out, DaySeconds(session.endHour, session.endMinute), seconds);
        cutter.Cut(DaySeconds(session.startHour, session.startMinute));
    }
}

}  // namespace tradeKit
