// Screenshots of the stand-in UI module's window and of a CJK prompt, compared with the references
// of the platform the test runs on (offscreen, or xcb under Xvfb) at a small tolerance. With
// QV_UPDATE_REFERENCES=1 the test writes the references instead (look at them before committing).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "ScreenCompare.h"
#include "SettlementEditDlg.h"
#include "StatementSamples.h"
#include "TradeKit/ModuleHost.h"
#include "client/UIModule.h"
#include "clientQt/Prompts.h"
#include "qvEngine/ProgramFolder.h"
#include "qvEngine/Prompt.h"
#include "qvEngine/session/CommandTypes.h"

#ifndef CLIENT_REFERENCES
#error "CLIENT_REFERENCES names the folder of the reference images"
#endif

namespace {

void CompareWithReference(const QImage& shot, const std::string& name) {
    clientTest::CompareWithReference(shot, QStringLiteral(CLIENT_REFERENCES), name);
}

TEST(Screens, StandInWindow) {
    tradeKit::SetUISetting({"NormalUI", "标准界面", "libNormalUI.so", ""});
    const std::string path = qvEngine::ProgramFolder() + "/libNormalUI.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto load = reinterpret_cast<client::LoadUIModuleFn>(dlsym(handle, "LoadUIModule"));
    auto unload = reinterpret_cast<client::UnLoadUIModuleFn>(dlsym(handle, "UnLoadUIModule"));
    ASSERT_TRUE(load != nullptr && unload != nullptr);
    client::IUIModule* module = load();
    auto* window = static_cast<QWidget*>(module->CreateMainWindow());
    ASSERT_NE(window, nullptr);
    module->Show();
    QApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("岫澜期货交易系统"));
    CompareWithReference(window->grab().toImage(), "standin-window");
    module->Close();
    module->Destroy();
    unload();
    dlclose(handle);
}

TEST(Screens, CjkPrompt) {
    clientQt::InstallMessageBoxes();
    QImage shot;
    // The box is modal: it is taken and closed from inside its own loop.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box != nullptr) {
            shot = box->grab().toImage();
            box->close();
        }
    });
    qvEngine::ShowPrompt("网络初始化 错误", "提示");
    qvEngine::SetPromptHook(nullptr);
    clientQt::SetQuestionHook(nullptr);
    CompareWithReference(shot, "cjk-prompt");
}

// A statement in Chinese as the dialog shows it, page from the template beside the program.
TEST(Screens, SettlementDialog) {
    SettlementList statement = settlement_test::SmallStatement();
    client::SettlementSource source;
    source.List = [&] { return &statement; };
    source.Confirm = [](int) { return static_cast<int>(CMD_RET_SENT); };
    source.Company = [] { return std::string(client::kDefaultCompany); };
    client::CSettlementEditDlg dialog(std::move(source));
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    QApplication::processEvents();
    CompareWithReference(dialog.grab().toImage(), "settlement-dialog");
    dialog.close();
}

}  // namespace
