#include "TraderApp.h"

#include <spawn.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "PromptQueue.h"
#include "SettlementEditDlg.h"
#include "TradeKit/ModuleHost.h"
#include "TradeKit/OrderEntry.h"
#include "UIModuleMgr.h"
#include "hostLib/LocalDB.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/CoreNodeType.h"
#include "qvEngine/Log.h"
#include "qvEngine/MandatoryInfo.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/ClientLoginInfo.h"
#include "qvEngine/trade/SettlementRecords.h"

extern char** environ;

namespace client {
namespace {

std::string OwnPath() {
    char buffer[4096];
    const ssize_t size = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return size > 0 ? std::string(buffer, static_cast<size_t>(size)) : std::string();
}

int DefaultLogin() {
    qvEngine::CLog::instance()->Report("[Client ] [无登录对话框, 启动结束]");
    return 0;
}

}  // namespace

CTraderApp& CTraderApp::Instance() {
    static CTraderApp app;
    return app;
}

CTraderApp::CTraderApp()
    : seam_{DefaultLogin, RunSettlementConfirmation}, restart_path_(OwnPath()) {}

CTraderApp::~CTraderApp() = default;

void* CTraderApp::InitInstance() {
    browser_ = qvEngine::RefPtr<hostLib::Cef3ClientApp>(new hostLib::Cef3ClientApp());
    browser_->Init();
    // A second client does not stop here: the lock only tells the upgrader that a client runs.
    instance_lock_.HoldShared(kClientLockName);
    listener_.Listen(ClientSocketPath(getpid()),
                     [this](const std::string& message) { OnLocalMessage(message); });
    // Sockets and the thread locale need no set-up here.
    tradeKit::InitModule();
    module_started_ = true;
    qvEngine::MessageMgr* messages = qvEngine::MessageMgr::Instance();
    messages->Reg(&CPromptWrap::Instance(), MSG_ERROR_PROMPT);
    tradeKit::SetErrorPromptCallback(PromptCallback);
    messages->Reg(this, MSG_APP_QUIT);
    CUIModuleMgr* manager = CUIModuleMgr::Instance();
    manager->SetQuitHandler([this](int code) {
        quit_requested_ = true;
        exit_code_ = code;
        if (quit_handler_) {
            quit_handler_(code);
        }
    });
    if (RunLoginAndSettlement() == 0) {
        return nullptr;
    }
    hostLib::UsrCommonConfig::Instance()->LoadUserConfig();
    std::string userName;
    if (auto* network = qvGetNode<qvNetwork>(NODE_NETWORK)) {
        userName = network->GetMandatoryInfo()->UserName;
    }
    std::string uiName;
    if (auto* base = qvGetNode<qvClientBase>(NODE_CLIENT_BASE)) {
        uiName = base->GetClientLoginInfo()->Account.UiName;
    }
    hostLib::CLocalDB::SetUserConfigFileName(userName + "_" + uiName);
    return manager->ShowUI();
}

int CTraderApp::RunLoginAndSettlement() {
    if (!seam_.Login || seam_.Login() != 1) {
        return 0;
    }
    auto* trader = qvGetNode<qvTrader>(NODE_TRADER);
    if (trader != nullptr && trader->GetSettlementList().HasStatement != 0) {
        return seam_.Settlement && seam_.Settlement() == 1 ? 1 : 0;
    }
    return 1;
}

int CTraderApp::OnMessage(unsigned msg, uintptr_t, intptr_t) {
    if (msg == MSG_APP_QUIT) {
        CUIModuleMgr::Instance()->UnloadUI();
    }
    return 1;
}

int CTraderApp::ExitInstance() {
    qvEngine::MessageMgr* messages = qvEngine::MessageMgr::Instance();
    messages->UnReg(&CPromptWrap::Instance());
    messages->UnReg(this);
    hostLib::UsrCommonConfig::Instance()->StoreUserConfig();
    CUIModuleMgr::Instance()->FreeModule();
    int restart = 0;
    if (module_started_) {
        if (auto* base = qvGetNode<qvClientBase>(NODE_CLIENT_BASE)) {
            restart = base->GetRestartFlag();
        }
        tradeKit::ExitModule();
        module_started_ = false;
    }
    if (browser_) {
        browser_->Exit();
        browser_ = nullptr;
    }
    listener_.Stop();
    instance_lock_.Release();
    qvEngine::CLog::instance()->Report("[Client ] [实例锁已释放]");
    const int code = exit_code_;
    if (restart != 0) {
        Restart();
    }
    CloseUpgraderTarget();
    return code;
}

void CTraderApp::Restart() const {
    if (restart_path_.empty()) {
        return;
    }
    char* const arguments[] = {const_cast<char*>(restart_path_.c_str()), nullptr};
    pid_t child = 0;
    const int failed =
        posix_spawn(&child, restart_path_.c_str(), nullptr, nullptr, arguments, environ);
    qvEngine::CLog::instance()->Report("[Client ] [重启 %s: %s]", restart_path_.c_str(),
                                       failed == 0 ? "成功" : "失败");
}

void CTraderApp::CloseUpgraderTarget() {
    if (IsLockedExclusively(kUpgraderLockName)) {
        SendLocalMessage(UpgraderSocketPath(), kCloseMessage);
    }
}

void CTraderApp::PushTopWindow(std::function<void()> close) {
    top_windows_.push_back(std::move(close));
    if (close_pending_) {
        close_pending_ = false;
        QTimer::singleShot(0, qApp, [this] { CloseTopWindow(); });
    }
}

void CTraderApp::CloseOnSignal(int count) {
    qvEngine::CLog::instance()->Report("[Client ] [收到退出信号 (%d), 按正常退出关闭]", count);
    if (top_windows_.empty() && CUIModuleMgr::Instance()->MainWindow() == nullptr) {
        close_pending_ = true;
        return;
    }
    CloseTopWindow();
}

void CTraderApp::PopTopWindow() {
    if (!top_windows_.empty()) {
        top_windows_.pop_back();
    }
}

void CTraderApp::OnLocalMessage(const std::string& message) {
    if (message == kCloseMessage) {
        qvEngine::CLog::instance()->Report("[Client ] [收到关闭请求]");
        CloseTopWindow();
    } else if (message == kScriptUpdatedMessage) {
        qvEngine::CLog::instance()->Report("[Client ] [交易脚本已更新]");
    } else {
        qvEngine::CLog::instance()->Report("[Client ] [未知的本地消息: %zu 字节]", message.size());
    }
}

void CTraderApp::CloseTopWindow() {
    if (!top_windows_.empty()) {
        top_windows_.back()();
        return;
    }
    if (auto* window = static_cast<QWidget*>(CUIModuleMgr::Instance()->MainWindow())) {
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    }
}

}  // namespace client
