// Screenshots of the stand-in UI module's window, of a CJK prompt and question and of the statement
// page (each of its text lines measured at 4.5:1 or more), compared with the references
// of the platform the test runs on (offscreen, or xcb under Xvfb) at a small tolerance. With
// QV_UPDATE_REFERENCES=1 the test writes the references instead (look at them before committing).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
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

// A question box: its standard buttons read "确定" and "取消" (Qt's own Chinese texts), and its
// text and buttons reach 4.5:1.
TEST(Screens, QuestionBoxInChinese) {
    clientQt::InstallMessageBoxes();
    QImage shot;
    QStringList buttons;
    std::vector<QRect> texts;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) {
            return;
        }
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            buttons << button->text();
            texts.push_back(button->geometry().adjusted(4, 4, -4, -4));
        }
        if (auto* label = box->findChild<QWidget*>(QStringLiteral("qt_msgbox_label"))) {
            texts.push_back(label->geometry());
        }
        shot = box->grab().toImage();
        box->close();
    });
    clientQt::AskQuestion("该帐号已在别处登录，是否继续？", "提示");
    clientQt::SetQuestionHook(nullptr);
    qvEngine::SetPromptHook(nullptr);
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({QStringLiteral("取消"), QStringLiteral("确定")}));
    CompareWithReference(shot, "question-box");
    ASSERT_EQ(texts.size(), 3u);
    for (const QRect& area : texts) {
        EXPECT_GE(clientTest::TextContrast(shot, area), 4.5)
            << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    }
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
    const QImage shot = dialog.grab().toImage();
    CompareWithReference(shot, "settlement-dialog");
    // Every line of text the page shows reaches 4.5:1 (the gains and losses in their colours too).
    auto* page = dialog.findChild<QTextBrowser*>();
    ASSERT_NE(page, nullptr);
    QTextDocument* document = page->document();
    const QPoint scrolled(page->horizontalScrollBar()->value(), page->verticalScrollBar()->value());
    int measured = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text().trimmed().isEmpty() || block.layout() == nullptr) {
            continue;
        }
        const QPointF origin = document->documentLayout()->blockBoundingRect(block).topLeft();
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QRect line = block.layout()
                                   ->lineAt(i)
                                   .naturalTextRect()
                                   .translated(origin)
                                   .toAlignedRect()
                                   .translated(-scrolled);
            if (!page->viewport()->rect().contains(line)) {
                continue;
            }
            const QRect area(page->viewport()->mapTo(&dialog, line.topLeft()), line.size());
            EXPECT_GE(clientTest::TextContrast(shot, area), 4.5) << block.text().toStdString();
            ++measured;
        }
    }
    EXPECT_GT(measured, 20);
    dialog.close();
}

}  // namespace
