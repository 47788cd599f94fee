// The stand-in UI module: a main window titled "岫澜期货交易系统" that shows the logged-in user and
// the loaded UI's display name. Closing it, or the client's "close", posts the quit (1758).
#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "TradeKit/ModuleHost.h"
#include "client/UIModule.h"
#include "clientQt/Fonts.h"
#include "qvEngine/CoreNodeType.h"
#include "qvEngine/MandatoryInfo.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"

namespace {

class MainWindow : public QWidget {
public:
    MainWindow() {
        setWindowTitle(QStringLiteral("岫澜期货交易系统"));
        setObjectName(QStringLiteral("NormalUIMainWindow"));
        setFont(clientQt::DialogFont("微软雅黑", 10));
        std::string user;
        if (auto* network = qvGetNode<qvNetwork>(NODE_NETWORK)) {
            user = network->GetMandatoryInfo()->UserName;
        }
        auto* layout = new QVBoxLayout(this);
        auto* userLabel = new QLabel(QStringLiteral("用户: ") + QString::fromStdString(user), this);
        userLabel->setObjectName(QStringLiteral("user"));
        auto* uiLabel = new QLabel(
            QStringLiteral("界面: ") + QString::fromStdString(tradeKit::GetUISetting().Name), this);
        uiLabel->setObjectName(QStringLiteral("ui"));
        layout->addWidget(userLabel);
        layout->addWidget(uiLabel);
        layout->addStretch();
        resize(clientQt::DialogUnitsToPixels(font(), 240, 120));
    }

    // The client's Close: the window goes without asking for the quit again.
    void CloseQuietly() {
        quiet_ = true;
        close();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (!quiet_) {
            qvEngine::MessageMgr::Instance()->Post(MSG_APP_QUIT, 0, 0);
            quiet_ = true;
        }
        event->accept();
    }

private:
    bool quiet_ = false;
};

class NormalUIModule final : public client::IUIModule {
public:
    void* CreateMainWindow() override {
        if (!window_) {
            window_ = std::make_unique<MainWindow>();
        }
        return window_.get();
    }
    void Show() override {
        window_->show();
        tradeKit::Log("[NormalUI ] [主窗口已显示]");
    }
    void Destroy() override { window_.reset(); }
    void Close() override {
        if (window_) {
            window_->CloseQuietly();
        }
    }
    int GetKind() override { return 0; }
    int GetShowCommand() override { return 0; }
    void* GetMainWnd() override { return window_.get(); }

private:
    std::unique_ptr<MainWindow> window_;
};

std::unique_ptr<NormalUIModule>& TheModule() {
    static std::unique_ptr<NormalUIModule> module;
    return module;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) client::IUIModule* LoadUIModule() {
    if (!TheModule()) {
        TheModule() = std::make_unique<NormalUIModule>();
    }
    return TheModule().get();
}

extern "C" __attribute__((visibility("default"))) void UnLoadUIModule() {
    TheModule().reset();
}
