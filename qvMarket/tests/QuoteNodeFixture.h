// A market node with a few instruments (numbers 1 to 3) and the day sessions of their variety,
// the consumer of the quotes-updated message as the trading library has it (data lock, apply,
// notify), and readers of the market and event logs.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MarketNode.h"
#include "MarketResults.h"
#include "QuoteBytes.h"
#include "TickConsumer.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageMgr.h"

namespace market::test {

// Lines of a log written after `from` bytes, without the time-of-day prefix "HH:MM:SS: ".
inline std::vector<std::string> LogLinesAfter(const std::string& path, size_t from) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str().substr(std::min(from, all.str().size()));
    std::vector<std::string> lines;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);) {
        lines.push_back(line.size() >= 10 ? line.substr(10) : line);
    }
    return lines;
}

inline size_t LogSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<size_t>(in.tellg()) : 0;
}

class QuoteNodeTest : public ::testing::Test,
                      public qvEngine::MsgObserver,
                      public qvEngine::IRealTimeMarketsObserver {
protected:
    // Instruments by code and number, each of the variety its code starts with.
    static InstrumentMap Instruments(const std::vector<std::pair<std::string, int>>& list) {
        InstrumentMap out;
        for (const auto& [code, id] : list) {
            qvEngine::RefPtr<SInstrument> in = new SInstrument;
            in->code = code;
            in->id = id;
            in->product_code = code.substr(0, 2);
            out[code] = in;
        }
        return out;
    }

    void SetUp() override {
        node_.ReplaceInstruments(true, Instruments({{"rb2410", 1}, {"cu2409", 2}}));
        node_.ReplaceInstruments(false, Instruments({{"au2412", 3}}));
        // 09:00-10:15, 10:30-11:30, 13:30-15:00 for every variety.
        TradingSigParam signals;
        signals.Code = CMD_TRADING_SIGNALS;
        for (const char* variety : {"rb", "cu", "au"}) {
            signals.Signals[variety] = {{0, 9 * 3600},         {1, 10 * 3600 + 900},
                                        {0, 10 * 3600 + 1800}, {1, 11 * 3600 + 1800},
                                        {0, 13 * 3600 + 1800}, {3, 15 * 3600}};
        }
        node_.Update(&signals);
        node_.AddRealTimeMarketsObserver(this);
        qvEngine::MessageMgr::Instance()->Reg(this, MSG_MARKET_TICK);
        market_log_ = qvEngine::CMarketLog::instance()->Path();
        event_log_ = qvEngine::CLog::instance()->Path();
        market_mark_ = LogSize(market_log_);
        event_mark_ = LogSize(event_log_);
    }
    void TearDown() override {
        qvEngine::MessageMgr::Instance()->UnReg(static_cast<qvEngine::MsgObserver*>(this));
        qvEngine::MainLoop().RunReady();
    }

    // The quotes-updated message, handled as the trading library does.
    int OnMessage(unsigned msg, uintptr_t, intptr_t) override {
        if (msg == MSG_MARKET_TICK) {
            ++messages_;
            ConsumePendingTicks(node_);
        }
        return 0;
    }
    void Update(std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) override {
        stored_.insert(stored_.end(), ticks.begin(), ticks.end());
    }

    void Feed(const SQuoteSpec& q) { Feed(q, bases_); }
    // As from another link, with its own bases.
    void Feed(const SQuoteSpec& q, DecoderState& bases) {
        const std::string bytes = QuoteBytes(q);
        node_.OnRealMarketData(bytes.data(), static_cast<int>(bytes.size()), bases);
    }
    // Delivers the posted messages.
    void Deliver() { qvEngine::MainLoop().RunReady(); }

    std::vector<std::string> MarketLines() const {
        return LogLinesAfter(market_log_, market_mark_);
    }
    std::vector<std::string> EventLines() const { return LogLinesAfter(event_log_, event_mark_); }

    qvMarketImpl node_;
    DecoderState bases_;
    std::vector<qvEngine::RefPtr<SMarketInfo>> stored_;
    int messages_ = 0;
    std::string market_log_, event_log_;
    size_t market_mark_ = 0, event_mark_ = 0;
};

}  // namespace market::test
