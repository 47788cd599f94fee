// Random sessions from a fake market node, cut into chart sections and asked for the trading
// seconds of random times. What must hold for every input:
// - the cutting ends, and the sections of each session follow each other from its start to its
//   end without a gap (a session with equal ends gives none), their lengths summing to the
//   trading seconds; past the leading pieces (at most two) of a session, sections of whole half
//   hours start on the half hour or the hour and sections of whole hours on the hour;
// - Time2Seconds is -1 exactly when the time's hour and minute lie in no session (found by
//   walking every session minute by minute), else the lengths of the sessions before the first
//   one holding it plus the minutes walked in that one plus the time's second: it grows with the
//   time inside a session.
//
// Input: a flag byte (low 3 bits: 0 to 7 sessions; bit 3: hours and minutes taken as raw signed
// bytes, out of their ranges), per session four bytes (start hour, start minute, end hour, end
// minute) and one byte (bit 0: the end equals the start), two bytes of section length (0 to 7200
// seconds), then times as triples of hour, minute and second.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "SessionMarket.h"
#include "TradeKit/records/TradeTime.h"
#include "qvTime/GmtTime.h"

namespace {

using qvEngine::KSection;
using qvEngine::STradeSession;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

SessionMarketNode& Market() {
    static ScopedSessionMarket* market = [] {
        auto* scoped = new ScopedSessionMarket;
        (*scoped)->AddInstrument("fz2409", {.ExchangeId = "SHFE", .ProductCode = "fz"});
        return scoped;
    }();
    return *market->operator->();
}

// A time of day in whole minutes, walked one minute at a time.
int MinuteOfDay(int hour, int minute) {
    return ((hour * 60 + minute) % 1440 + 1440) % 1440;
}

// The minutes of a session from its start to its end, both included.
std::vector<int> Walk(const STradeSession& s) {
    std::vector<int> minutes;
    int m = MinuteOfDay(s.startHour, s.startMinute);
    const int end = MinuteOfDay(s.endHour, s.endMinute);
    minutes.push_back(m);
    while (m != end) {
        m = (m + 1) % 1440;
        minutes.push_back(m);
    }
    return minutes;
}

int Seconds(const KSection& k, bool end) {
    return end ? (k.endHour * 60 + k.endMinute) * 60 : (k.startHour * 60 + k.startMinute) * 60;
}

void CheckSections(const tradeKit::CTradeTime& time, unsigned length) {
    std::vector<KSection> sections = {{99, 98, 97, 96}};  // held before: kept
    time.GetSection(sections, length);
    Require(sections[0].startHour == 99 && sections[0].startMinute == 98 &&
            sections[0].endHour == 97 && sections[0].endMinute == 96);
    unsigned long effective = length;
    if (length == 0) {
        effective = time.TradeSeconds / 3600 >= 10 ? 3600 : 1800;
    } else if (length < 60) {
        effective = 60;
    }
    size_t next = 1;
    unsigned long total = 0;
    for (const STradeSession& session : time.Sessions) {
        const std::vector<int> walk = Walk(session);
        const int from = walk.front() * 60;
        const int to = walk.back() * 60;
        int at = from;
        int index = 0;  // of the section in its session
        while (at != to) {
            Require(next < sections.size());
            const KSection& k = sections[next++];
            Require(k.startHour >= 0 && k.startHour < 24 && k.startMinute >= 0 &&
                    k.startMinute < 60 && k.endHour >= 0 && k.endHour < 24 && k.endMinute >= 0 &&
                    k.endMinute < 60);
            Require(Seconds(k, false) == at);
            const int piece = (Seconds(k, true) - at + 86400) % 86400;
            Require(piece > 0);
            Require(piece <= static_cast<int>(effective) || piece < 3600);
            // No section passes the session's end.
            Require(piece <= (to - at + 86400) % 86400);
            // At most two leading pieces reach the half hour and the hour.
            if (index >= 1 && effective % 1800 == 0) {
                Require(k.startMinute == 0 || k.startMinute == 30);
            }
            if (index >= 2 && effective % 3600 == 0) {
                Require(k.startMinute == 0);
            }
            total += static_cast<unsigned long>(piece);
            at = Seconds(k, true);
            ++index;
        }
    }
    Require(next == sections.size());
    Require(total == time.TradeSeconds);
}

void CheckSeconds(const tradeKit::CTradeTime& time, int hour, int minute, int second) {
    const int result = time.Time2Seconds(GmtTime(2024, 3, 15, hour, minute, second).GetTime());
    const int x = MinuteOfDay(hour, minute);
    long before = 0;
    for (const STradeSession& session : time.Sessions) {
        const std::vector<int> walk = Walk(session);
        for (size_t i = 0; i < walk.size(); ++i) {
            if (walk[i] == x) {
                Require(result == before + static_cast<long>(i) * 60 + second);
                return;
            }
        }
        before += static_cast<long>(walk.size() - 1) * 60;
    }
    Require(result == -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    const uint8_t flags = in.Byte();
    const int count = flags & 7;
    const bool raw = (flags & 8) != 0;
    std::vector<STradeSession> sessions;
    for (int i = 0; i < count; ++i) {
        int values[4];
        for (int& v : values) {
            v = static_cast<int8_t>(in.Byte());
        }
        STradeSession s;
        s.startHour = raw ? values[0] : (values[0] & 0xff) % 24;
        s.startMinute = raw ? values[1] : (values[1] & 0xff) % 60;
        s.endHour = raw ? values[2] : (values[2] & 0xff) % 24;
        s.endMinute = raw ? values[3] : (values[3] & 0xff) % 60;
        if ((in.Byte() & 1) != 0) {
            s.endHour = s.startHour;
            s.endMinute = s.startMinute;
        }
        sessions.push_back(s);
    }
    const unsigned length = (in.Byte() | (in.Byte() << 8)) % 7201u;

    Market().SetSessions("fz2409", sessions);
    const tradeKit::CTradeTime time("FZ2409");
    Require(!time.Sessions.empty());  // none from the node: a day pattern
    if (!sessions.empty()) {
        Require(time.Sessions == sessions);
    }
    CheckSections(time, length);
    for (int i = 0; i < 8 && in.More(); ++i) {
        const int hour = in.Byte() % 24;
        const int minute = in.Byte() % 60;
        const int second = in.Byte() % 60;
        CheckSeconds(time, hour, minute, second);
        // The next second, and the next minute.
        CheckSeconds(time, hour, minute, (second + 1) % 60);
        CheckSeconds(time, hour, (minute + 1) % 60, second);
    }
    return 0;
}
