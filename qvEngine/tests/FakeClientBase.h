// A client-base node for tests: every operation answers as nothing happened, but the client mode,
// which tests set.
#pragma once

#include <string>

#include "qvEngine/nodes/qvClientBase.h"

class FakeClientBase : public qvClientBase {
public:
    void Init() override {}
    void Release() override {}
    bool GetExeVersion(std::string*) override { return false; }
    int GetMemoryInfo(std::string*) override { return 1; }
    int GetOSInfo(std::string*) override { return 1; }
    bool GetCPUInfo(std::string*) override { return false; }
    int GetClientMode() override { return mode; }
    void SetClientMode(int m) override { mode = m; }
    std::string GetSavedText() override { return std::string(); }
    void SetSavedText(const std::string&) override {}
    void AddAuthenUser(IPnPNetUser*) override {}
    void RemoveAuthenUser(IPnPNetUser*) override {}
    int RegisterUser(SPendingUserInfo*, qvEngine::IUserDetailObserver*) override { return 3; }
    int Authenticate(const qvEngine::SAuthenInput&, qvEngine::IAuthenObserver*) override {
        return 2;
    }
    int AuthenticateSession(qvEngine::IAuthenObserver*) override { return 2; }
    void SetLoginState(int) override {}
    int GetLoginState() override { return 0; }
    int ConnectTradeServer(const std::string&, int) override { return 0; }
    void SetRestartFlag(int) override {}
    int GetRestartFlag() override { return 0; }
    qvEngine::ClientLoginInfo* GetClientLoginInfo() override { return nullptr; }
    int SetClientLoginInfo(qvEngine::ClientLoginInfo*) override { return 0; }
    int ModifyPassword(const std::string&, const std::string&, qvEngine::IAdminModify*) override {
        return 2;
    }
    int mode = 0;
};
