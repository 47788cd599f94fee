// What the suites of scripted real-time quotes share: a market node registered in the core, the
// quotes-updated message consumed as the trading library consumes it, the session figures the
// real-time links log in with, and the script file handed to the simulated real-time server.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FakeNetworkNode.h"
#include "MarketNode.h"
#include "TickConsumer.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/qvCore.h"

class ScriptedQuotes : public qvEngine::MsgObserver {
protected:
    // After the node's instruments and trading signals are set.
    void StartQuotes(const char* script, const std::string& name) {
        if (!qvCore::Instance()) {
            core_ = std::make_unique<qvCore>();
        }
        qvCore::Instance()->AddNode(NODE_MARKET, &node_);
        qvEngine::MessageMgr::Instance()->Reg(this, MSG_MARKET_TICK);
        network_.info.SessionId = 7;
        network_.info.InvestorId = 4242;
        network_.info.SessionKey = "sess-key";
        script_ = (std::filesystem::temp_directory_path() /
                   (name + "-" + std::to_string(getpid()) + ".json"))
                      .string();
        std::ofstream(script_) << script;
    }
    void StopQuotes() {
        qvEngine::MessageMgr::Instance()->UnReg(static_cast<qvEngine::MsgObserver*>(this));
        qvCore::Instance()->RemoveNode(&node_);
        std::filesystem::remove(script_);
    }

    int OnMessage(unsigned msg, uintptr_t, intptr_t) override {
        if (msg == MSG_MARKET_TICK) {
            market::test::ConsumePendingTicks(node_);
        }
        return 0;
    }

    std::unique_ptr<qvCore> core_;
    qvMarketImpl node_;
    FakeNetworkNode network_;
    std::string script_;
};
