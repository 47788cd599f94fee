#include <gtest/gtest.h>

#include "hostLib/AtomicFile.h"
#include "hostLib/HostLog.h"
#include "qvEngine/Log.h"

namespace {

TEST(HostLogTest, LinesGoToTheEventLogByDefault) {
    hostLib::LogReport("[Command] [报告一行]");
    hostLib::LogError("[Command] [错误一行]");
    std::string text;
    ASSERT_TRUE(hostLib::ReadWholeFile(qvEngine::CLog::instance()->Path(), text));
    EXPECT_NE(text.find(": [Command] [报告一行]\n"), std::string::npos);
    EXPECT_NE(text.find(": ERROR:[Command] [错误一行]\n"), std::string::npos);
}

TEST(HostLogTest, ASinkCatchesLinesUntilRemoved) {
    std::vector<std::string> caught;
    hostLib::LogSink previous = hostLib::SetLogSink([&](bool error, const std::string& line) {
        caught.push_back((error ? "E " : "R ") + line);
    });
    hostLib::LogError("x");
    hostLib::SetLogSink(previous);
    hostLib::LogError("y");
    EXPECT_EQ(caught, std::vector<std::string>{"E x"});
}

}  // namespace
