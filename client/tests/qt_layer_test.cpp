// The Qt layer: the engine loop runs from Qt's loop (posted messages, timers), the question hook
// answers, the Windows font names map to the Noto CJK families and dialog units become pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QTimer>

#include "clientQt/Fonts.h"
#include "clientQt/LoopBridge.h"
#include "clientQt/Prompts.h"
#include "qvEngine/EventLoop.h"

namespace {

TEST(QtLayerTest, QtLoopServesTheEngineLoop) {
    clientQt::LoopBridge bridge;
    ASSERT_TRUE(bridge.IsValid());
    std::vector<std::string> order;
    qvEngine::MainLoop().PostTask([&] { order.push_back("posted"); });
    qvEngine::EventLoop::TimerId timer = 0;
    timer = qvEngine::MainLoop().AddTimer(std::chrono::milliseconds(20), [&] {
        order.push_back("tick");
        qvEngine::MainLoop().CancelTimer(timer);
        QApplication::exit(7);
    });
    // Only Qt's loop runs here; the engine's work arrives through the notifier.
    EXPECT_EQ(QApplication::exec(), 7);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "tick"}));
}

TEST(QtLayerTest, QuestionHookAnswers) {
    std::vector<std::string> asked;
    clientQt::SetQuestionHook([&](const std::string& text, const std::string& caption) {
        asked.push_back(caption + ":" + text);
        return text == "继续?" ? clientQt::EAnswer::kOk : clientQt::EAnswer::kCancel;
    });
    EXPECT_EQ(clientQt::AskQuestion("继续?", "提示"), clientQt::EAnswer::kOk);
    EXPECT_EQ(clientQt::AskQuestion("别的", "提示"), clientQt::EAnswer::kCancel);
    EXPECT_EQ(asked, (std::vector<std::string>{"提示:继续?", "提示:别的"}));
    clientQt::SetQuestionHook(nullptr);
    EXPECT_EQ(clientQt::AskQuestion("继续?", "提示"),
              clientQt::EAnswer::kCancel);  // no box: never blocks
}

TEST(QtLayerTest, WindowsFontsMapToNotoCjk) {
    const std::vector<std::pair<std::string, QString>> cases = {
        {"宋体", "Noto Serif CJK SC"},        {"微软雅黑", "Noto Sans CJK SC"},
        {"MS Shell Dlg", "Noto Sans CJK SC"}, {"Fixedsys", "Noto Sans Mono CJK SC"},
        {"DejaVu Sans", "DejaVu Sans"},
    };
    for (const auto& [windows, noto] : cases) {
        EXPECT_EQ(clientQt::MapFontFamily(windows), noto) << windows;
    }
    // The mapped families are installed: the font resolves to itself, not to a fallback.
    for (const char* windows : {"宋体", "微软雅黑", "Fixedsys"}) {
        const QFont font = clientQt::DialogFont(windows, 9);
        EXPECT_EQ(QFontInfo(font).family(), clientQt::MapFontFamily(windows)) << windows;
    }
}

TEST(QtLayerTest, DialogUnitsScaleWithTheFontsBaseUnits) {
    const QFont font = clientQt::DialogFont("微软雅黑", 9);
    const QSize base = clientQt::DialogBaseUnits(font);
    ASSERT_GT(base.width(), 2);
    ASSERT_GT(base.height(), base.width());
    EXPECT_EQ(clientQt::DialogUnitsToPixels(font, 4, 8), base);
    EXPECT_EQ(clientQt::DialogUnitsToPixels(font, 200, 100),
              QSize(200 * base.width() / 4, 100 * base.height() / 8));
    EXPECT_EQ(clientQt::DialogRectToPixels(font, 8, 16, 40, 24),
              QRect(2 * base.width(), 2 * base.height(), 10 * base.width(), 3 * base.height()));
    // A larger font gives larger units.
    const QSize larger = clientQt::DialogBaseUnits(clientQt::DialogFont("微软雅黑", 18));
    EXPECT_GT(larger.width(), base.width());
    EXPECT_GT(larger.height(), base.height());
}

}  // namespace
