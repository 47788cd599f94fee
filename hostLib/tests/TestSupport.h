// Fixtures shared by the hostLib tests: a clock advanced by hand, links that record what was sent,
// a log catcher and a scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "hostLib/CommandClock.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/HostLog.h"

namespace hostLib::test {

// Time moves only when Advance is called; due timers fire then, in due order.
class FakeClock : public ICommandClock {
public:
    uint64_t NowMs() override { return now_; }
    unsigned StartTimer(unsigned periodMs, std::function<void()> tick) override {
        const unsigned id = ++last_id_;
        timers_[id] = {periodMs, now_ + periodMs, std::move(tick)};
        return id;
    }
    void StopTimer(unsigned id) override { timers_.erase(id); }

    void Advance(uint64_t ms) {
        const uint64_t end = now_ + ms;
        for (;;) {
            unsigned next = 0;
            uint64_t due = end + 1;
            for (const auto& [id, t] : timers_) {
                if (t.due <= end && t.due < due) {
                    next = id;
                    due = t.due;
                }
            }
            if (next == 0) {
                break;
            }
            now_ = due;
            timers_[next].due += timers_[next].period;
            std::function<void()> tick = timers_[next].tick;  // the tick may stop its timer
            tick();
        }
        now_ = end;
    }
    size_t TimerCount() const { return timers_.size(); }

private:
    struct Timer {
        unsigned period = 0;
        uint64_t due = 0;
        std::function<void()> tick;
    };
    uint64_t now_ = 1000;
    unsigned last_id_ = 0;
    std::map<unsigned, Timer> timers_;
};

// One payload handed to a link.
struct SentFrame {
    unsigned link;
    int msgType;
    std::string payload;  // as on the wire (wire coding)
};

// Installs recording senders on every link for the life of the object; links listed in down
// refuse to send. on_send runs for each frame a link takes, before the sender returns.
class FakeLinks {
public:
    FakeLinks() {
        for (unsigned link = 1; link <= 6; ++link) {
            SetLinkSender(link, [this, link](const char* data, int length, int msgType) {
                if (down.count(link)) {
                    return -110;
                }
                sent.push_back({link, msgType, std::string(data, static_cast<size_t>(length))});
                if (on_send) {
                    on_send(sent.back());  // may take the link down for this very send
                }
                return down.count(link) ? -110 : 1;
            });
        }
        SetHeaderSource([] { return SCmdHeader{42, 7, "sk"}; });
        SetWireEncoding("GBK");
    }
    ~FakeLinks() {
        for (unsigned link = 1; link <= 6; ++link) {
            SetLinkSender(link, nullptr);
        }
        SetHeaderSource(nullptr);
        SetWireEncoding("GBK");
    }

    std::vector<SentFrame> sent;
    std::map<unsigned, bool> down;
    std::function<void(const SentFrame&)> on_send;
};

// Collects log lines for the life of the object.
class LogCatcher {
public:
    LogCatcher() {
        previous_ = SetLogSink([this](bool error, const std::string& text) {
            lines.push_back({error, text});
        });
    }
    ~LogCatcher() { SetLogSink(previous_); }
    size_t Errors() const {
        size_t n = 0;
        for (const auto& l : lines) {
            n += l.first ? 1 : 0;
        }
        return n;
    }

    std::vector<std::pair<bool, std::string>> lines;

private:
    LogSink previous_;
};

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The program root of this test program, a scratch folder of its own: no test writes into the
// user's folders. Tests that point CDir elsewhere come back to it.
const std::string& TestRoot();

// A fixture whose program root is a scratch folder: the local store and the user configuration
// start empty there, and Restart() forgets what a new process would not know.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Restart();

    ScratchFolder scratch;
    LogCatcher log;
};

// The wire form (GBK) of a UTF-8 JSON text.
std::string Wire(const std::string& utf8);
// The parsed form of a payload as sent (GBK on the wire).
Json::Value Parsed(const SentFrame& frame);

}  // namespace hostLib::test
