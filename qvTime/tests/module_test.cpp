// The time library as a plug-in: loaded from build/bin by the registry, it registers its server
// clock as node type 5. This program does not link the library, as a caller of the node would not.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "qvEngine/ProgramFolder.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"

namespace {

TEST(TimeModuleTest, InstallsTheServerClockAsNodeTypeFive) {
    qvCore core;
    const std::string path = qvEngine::ProgramFolder() + "/libqvTime.so";
    ASSERT_EQ(core.LoadqvModule(path), 1);
    auto* clock = dynamic_cast<qvTime*>(core.GetNode(NODE_TIME));
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(qvGetNode<qvTime>(NODE_TIME), clock);
    for (int type : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11}) {
        EXPECT_EQ(core.GetNode(CoreNodeType(type)), nullptr) << type;
    }

    // Unset, it runs on the machine's clock; starting and stopping the nodes leaves it alone.
    const unsigned machine = static_cast<unsigned>(time(nullptr));
    EXPECT_LE(clock->GetServerTime() - machine + 1, 3u);  // within a second either way
    const unsigned server = 1709595000;
    clock->SetServerTime(server);
    core.InitNodes();
    core.ReleaseNodes();
    EXPECT_EQ(clock->GetBaseTime(), server);
    const unsigned now = clock->GetServerTime();
    EXPECT_GE(now, server);
    EXPECT_LE(now, server + 1);
    EXPECT_EQ(clock->GetDayStart(), 1709568000u);
    EXPECT_EQ(clock->GetNextDayStart(), 1709568000u + 86400);

    EXPECT_EQ(core.UnLoadqvModule(path), 1);
    EXPECT_EQ(core.GetNode(NODE_TIME), nullptr);

    // Loaded again, the module makes a fresh clock.
    ASSERT_EQ(core.LoadqvModule(path), 1);
    auto* again = dynamic_cast<qvTime*>(core.GetNode(NODE_TIME));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetBaseTime(), server);
    EXPECT_EQ(core.UnLoadqvModule(path), 1);
    EXPECT_EQ(core.GetNode(NODE_TIME), nullptr);
}

}  // namespace
