// The library's exports when no module is there to call: before InitModule (and after
// ExitModule) every call gives its failure value and an event-log line, never a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "TradeKit/LoginSession.h"
#include "TradeKit/ModuleHost.h"
#include "qvEngine/Log.h"
#include "qvEngine/qvCore.h"

namespace {

std::string EventLog() {
    std::ifstream in(qvEngine::CLog::instance()->Path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Listener : public tradeKit::ILoginListener {
public:
    void OnLoginStatus(int state, int, const std::string& text) override {
        states.push_back(state);
        texts.push_back(text);
    }
    std::vector<int> states;
    std::vector<std::string> texts;
};

TEST(TradeKitHost, WithoutModulesEveryCallFailsWithALogLine) {
    ASSERT_EQ(qvCore::Instance(), nullptr);
    Listener listener;
    EXPECT_EQ(tradeKit::LoginServer("investor", "password", 0, 0, &listener), 0);
    EXPECT_EQ(listener.states, std::vector<int>{tradeKit::LOGIN_NOTE_FAILED});
    EXPECT_EQ(tradeKit::LoginServer("investor", "password", 0, 0, nullptr), 0);
    EXPECT_EQ(tradeKit::CancelLoginServer(nullptr), 1);
    EXPECT_EQ(tradeKit::PrepareQuit(), 0);
    EXPECT_EQ(tradeKit::ExitModule(), 0);
    EXPECT_EQ(tradeKit::GetAppVersion(), "");
    tradeKit::Log(nullptr);
    tradeKit::Log("[Test ] [一行]");

    const std::string log = EventLog();
    EXPECT_NE(log.find("模块未加载: qvClientBase, LoginServer"), std::string::npos);
    EXPECT_NE(log.find("模块未加载: qvNetwork, CancelLoginServer"), std::string::npos);
    EXPECT_NE(log.find("模块未加载: qvMarket, PrepareQuit"), std::string::npos);
    EXPECT_NE(log.find("ExitModule 前未调用 InitModule"), std::string::npos);
    EXPECT_NE(log.find("[TradeKit ] [Log: 空文本]"), std::string::npos);
    EXPECT_NE(log.find("[Test ] [一行]"), std::string::npos);
}

TEST(TradeKitHost, SmallServices) {
    const std::string& path = tradeKit::GetAppPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    EXPECT_EQ(&tradeKit::GetAppPath(), &path);

    const tradeKit::UISetting setting{"NormalUI", "标准界面", "/opt/ui/libNormalUI.so", "x"};
    tradeKit::SetUISetting(setting);
    tradeKit::SetUISetting(tradeKit::GetUISetting());  // onto itself: unchanged
    const tradeKit::UISetting& stored = tradeKit::GetUISetting();
    EXPECT_EQ(stored.Key, "NormalUI");
    EXPECT_EQ(stored.Name, "标准界面");
    EXPECT_EQ(stored.Path, "/opt/ui/libNormalUI.so");
    EXPECT_EQ(stored.Extra, "x");
}

}  // namespace
