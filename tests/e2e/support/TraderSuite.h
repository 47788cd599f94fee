// The fixture of an end-to-end suite of the trader node: the time, network, client-base and trader
// plug-ins loaded through the registry and started with the dummy secrets once per suite, the
// client-base node ready to log in, and commands that wait long for their answers.
#pragma once

#include <gtest/gtest.h>

#include "PluginSuite.h"

class qvClientBase;
class qvNetwork;
class qvTrader;

namespace qvsim {

class TraderSuite : public ::testing::Test {
protected:
    // Long enough that a command ended by its time-out is told apart from one ended by the link.
    static constexpr unsigned kAnswerTimeoutMs = 20000;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override { ASSERT_NE(trader_, nullptr); }

    static CPluginSuite* suite_;
    static qvClientBase* client_;
    static qvNetwork* network_;
    static qvTrader* trader_;
};

}  // namespace qvsim
