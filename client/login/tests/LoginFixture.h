// Shared by the log-in dialogs' tests: a recording backend in place of the nodes, the prompt and
// question hooks, synthetic keys and a wait on conditions that runs Qt's and the engine's loops.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "PromptQueue.h"
#include "RegisterFixture.h"
#include "TradeKit/NetStatus.h"
#include "clientLogin/LoginBackend.h"
#include "clientLogin/ScriptVersion.h"
#include "clientQt/Prompts.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/Prompt.h"

namespace loginTest {

struct SLoginCall {
    std::string User;
    std::string Password;
    int Mode = 0;
    int Force = 0;
};

class RecordingBackend : public clientLogin::ILoginBackend {
public:
    qvEngine::ClientLoginInfo& LoginInfo() override { return info; }
    std::string ExeVersion() override { return version; }
    int LoginState() override { return state; }
    void QueryPublicIP() override {
        ++ip_queries;
        journal.push_back("public ip");
    }
    bool IsPublicIPDone() override { return ip_done; }
    void SetProxy(const std::string& host, int port, int enabled) override {
        proxies.push_back(host + ":" + std::to_string(port) + ":" + std::to_string(enabled));
    }
    void SetProxyUser(const std::string& user, const std::string& password) override {
        proxy_users.push_back(user + "/" + password);
    }
    int TestConnect(const std::string& host, int port) override {
        tests.push_back(host + ":" + std::to_string(port));
        return connect_result;
    }
    void LoginServer(const std::string& user,
                     const std::string& password,
                     int mode,
                     int force,
                     tradeKit::ILoginListener*) override {
        logins.push_back({user, password, mode, force});
        state = 2;  // busy, as the library sets it
    }
    void CancelLoginServer(tradeKit::ILoginListener*) override {
        ++cancels;
        state = 1;
    }
    void SubscribeNetStatus(tradeKit::INetStatusListener* listener) override {
        net_listeners.push_back(listener);
        journal.push_back("subscribe");
    }
    void UnsubscribeNetStatus(tradeKit::INetStatusListener* listener) override {
        std::erase(net_listeners, listener);
        journal.push_back("unsubscribe");
    }
    std::vector<hostLib::UIDescription> UIInfo() override { return uis; }
    void Store(qvEngine::ClientLoginInfo& stored) override { this->stored.push_back(stored); }
    bool ScriptEventExists() override { return event_exists; }
    std::string AppPath() override { return app_path; }
    std::string ScriptVersion() override { return script_version; }
    clientRegister::IRegisterBackend& Register() override { return http; }

    qvEngine::ClientLoginInfo info;
    std::string version = "2.0.2.0";
    int state = 1;
    bool ip_done = true;
    int ip_queries = 0;
    int connect_result = 0;
    int cancels = 0;
    bool event_exists = true;
    std::string app_path = "/nonexistent/";
    std::string script_version = clientLogin::kDefaultScriptVersion;
    std::vector<hostLib::UIDescription> uis{{"NormalUI", "标准界面", "libNormalUI.so", ""},
                                            {"Other", "其他界面", "libOther.so", ""}};
    std::vector<std::string> proxies;
    std::vector<std::string> proxy_users;
    std::vector<std::string> tests;
    std::vector<SLoginCall> logins;
    std::vector<qvEngine::ClientLoginInfo> stored;
    std::vector<tradeKit::INetStatusListener*> net_listeners;  // subscribed, in order
    std::vector<std::string> journal;      // the public-IP query and the net-status calls, in order
    registerTest::RecordingRegister http;  // the wizard's requests
};

// Runs Qt's loop (which carries the engine's) until the condition holds; false after a generous
// limit, which only a hung test reaches.
inline bool WaitFor(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 30000) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        while (qvEngine::MainLoop().RunReady() > 0) {
        }
    }
    return true;
}

inline void PressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                    key == Qt::Key_Return ? QStringLiteral("\r") : QString());
    QApplication::sendEvent(target, &press);
}

// Captures every message box and answers every question with the set answer.
class Hooks : public ::testing::Test {
protected:
    void SetUp() override {
        qvEngine::MessageMgr::Instance()->Reg(&client::CPromptWrap::Instance(), MSG_ERROR_PROMPT);
        qvEngine::SetPromptHook([this](const std::string& text, const std::string& caption) {
            prompts.push_back(text);
            captions.push_back(caption);
        });
        clientQt::SetQuestionHook([this](const std::string& text, const std::string&) {
            questions.push_back(text);
            return answer;
        });
    }
    void TearDown() override {
        qvEngine::MessageMgr::Instance()->UnReg(&client::CPromptWrap::Instance());
        qvEngine::SetPromptHook(nullptr);
        clientQt::SetQuestionHook(nullptr);
    }

    std::vector<std::string> prompts;
    std::vector<std::string> captions;
    std::vector<std::string> questions;
    clientQt::EAnswer answer = clientQt::EAnswer::kOk;
};

}  // namespace loginTest
