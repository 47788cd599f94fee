// Helpers of the network module's tests: what the node wrote to the event log and the
// network-check board, and the messages it posted.
#pragma once

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "qvEngine/EventLoop.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/NetCheckLog.h"

namespace nettest {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Occurrences of text in the event log.
inline int EventLogCount(const std::string& text) {
    const std::string log = ReadFile(qvEngine::CLog::instance()->Path());
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++count;
    }
    return count;
}

// The board line number `line` (from 0), without its line end; "" when there is none.
inline std::string CheckBoardLine(int line) {
    std::istringstream board(ReadFile(qvEngine::CNetCheckLog::instance()->Path()));
    std::string text;
    for (int i = 0; i <= line; ++i) {
        if (!std::getline(board, text)) {
            return "";
        }
    }
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    return text;
}

// Runs the main loop until done() or the time is up. The default only bounds a wait for something
// that does come; it is long, because a loaded machine may take seconds to bring it.
inline constexpr int kDefaultWaitMs = 60000;
template <typename Done>
bool RunUntil(Done done, int timeoutMs = kDefaultWaitMs) {
    return qvEngine::MainLoop().RunUntil(done, std::chrono::milliseconds(timeoutMs));
}

struct SPosted {
    unsigned Msg;
    uintptr_t WParam;
    intptr_t LParam;
    bool operator==(const SPosted& o) const {
        return std::tie(Msg, WParam, LParam) == std::tie(o.Msg, o.WParam, o.LParam);
    }
};

inline std::ostream& operator<<(std::ostream& out, const SPosted& p) {
    return out << "{" << p.Msg << ", " << p.WParam << ", " << p.LParam << "}";
}

// Records the MSG_LINK_* messages delivered while it lives.
class LinkMessages : public qvEngine::MsgObserver {
public:
    LinkMessages() {
        qvEngine::MainLoop().RunReady();  // what earlier tests posted is not ours
        for (unsigned msg : {MSG_LINK_MARKET, MSG_LINK_TRADE, MSG_LINK_AUTH, MSG_LINK_MARKET_DOWN,
                             MSG_LINK_MARKET_SERVER, MSG_LINK_QUERY}) {
            qvEngine::MessageMgr::Instance()->Reg(this, msg);
        }
    }
    ~LinkMessages() override { qvEngine::MessageMgr::Instance()->UnReg(this); }

    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override {
        if (wParam == LINK_TEXT) {
            texts.push_back(reinterpret_cast<const char*>(lParam));
        } else {
            got.push_back({msg, wParam, lParam});
        }
        return 1;
    }

    bool Has(const SPosted& m) const { return std::find(got.begin(), got.end(), m) != got.end(); }
    // Runs the main loop until m was delivered.
    bool WaitFor(const SPosted& m, int timeoutMs = kDefaultWaitMs) {
        return RunUntil([&] { return Has(m); }, timeoutMs);
    }

    // Delivers what was posted so far and returns it, forgetting it.
    std::vector<SPosted> Take() {
        qvEngine::MainLoop().RunReady();
        return std::exchange(got, {});
    }

    std::vector<SPosted> got;
    std::vector<std::string> texts;
};

}  // namespace nettest
