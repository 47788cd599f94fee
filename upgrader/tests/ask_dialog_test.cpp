// The question once the installer is complete (dialog 107), as a person sees it offscreen: shown
// only while a client runs, centred and topmost with the window title; "是" installs and ends, "否"
// and closing end without installing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "ScreenCompare.h"
#include "WindowFixture.h"
#include "procKit/NamedObjects.h"
#include "upgrader/AskDialog.h"
#include "upgrader/NamedObjects.h"

#ifndef UPGRADER_REFERENCES
#error "UPGRADER_REFERENCES names the folder of the reference images"
#endif

namespace upgraderTest {
namespace {

class AskInstallTest : public WindowFixture {
protected:
    // The installer is complete and a client holds its lock.
    upgrader::AskDialog* Ask() {
        state_.Finished = true;
        EXPECT_TRUE(client_.HoldShared(upgrader::kClientName));
        Window().AskInstall();
        Pump();
        return Window().AskInstallDialog();
    }
    procKit::NamedLock client_;
};

TEST_F(AskInstallTest, WithoutAClientTheUpgraderEndsAndAsksNothing) {
    state_.Finished = true;
    Window().AskInstall();
    EXPECT_TRUE(Window().Exiting());
    EXPECT_EQ(Window().AskInstallDialog(), nullptr);
    EXPECT_EQ(installs_, 0);
}

TEST_F(AskInstallTest, TheQuestionIsCentredTopmostAndLooksAsItShould) {
    upgrader::AskDialog* ask = Ask();
    ASSERT_NE(ask, nullptr);
    EXPECT_FALSE(Window().Exiting());
    EXPECT_TRUE(ask->isVisible());
    EXPECT_EQ(ask->windowTitle().toStdString(), kTitle);
    EXPECT_TRUE(ask->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(ask->parent(), nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((ask->frameGeometry().center() - screen.center()).manhattanLength(), 2);
    EXPECT_EQ(ask->YesButton()->text().toStdString(), "是");
    EXPECT_EQ(ask->NoButton()->text().toStdString(), "否");
    clientTest::CompareWithReference(ask->grab().toImage(), QStringLiteral(UPGRADER_REFERENCES),
                                     "ask-install");
}

struct Answer {
    const char* name;
    upgrader::InstallOutcome outcome;
    int installs;  // the installer's runs
};

class AskInstallAnswers : public AskInstallTest, public testing::WithParamInterface<Answer> {};

// Every answer ends the program; only "是" runs the installer, whatever it comes to.
TEST_P(AskInstallAnswers, EndTheProgram) {
    outcome_ = GetParam().outcome;
    upgrader::AskDialog* ask = Ask();
    ASSERT_NE(ask, nullptr);
    const std::string name = GetParam().name;
    if (name == "yes") {
        ask->YesButton()->click();
    } else if (name == "no") {
        ask->NoButton()->click();
    } else if (name == "close") {
        ask->close();
    } else {
        ASSERT_EQ(name, "escape");
        static_cast<QDialog*>(ask)->reject();
    }
    Pump();
    EXPECT_TRUE(Window().Exiting());
    EXPECT_EQ(installs_, GetParam().installs);
    EXPECT_FALSE(ask->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Answers,
                         AskInstallAnswers,
                         testing::Values(Answer{"yes", upgrader::InstallOutcome::kStarted, 1},
                                         Answer{"yes", upgrader::InstallOutcome::kNotInstalled, 1},
                                         Answer{"no", upgrader::InstallOutcome::kStarted, 0},
                                         Answer{"close", upgrader::InstallOutcome::kStarted, 0},
                                         Answer{"escape", upgrader::InstallOutcome::kStarted, 0}));

// The client's close request while the question shows (the installer is complete): the end.
TEST_F(AskInstallTest, ACloseRequestEndsTheQuestion) {
    ASSERT_NE(Ask(), nullptr);
    Window().CloseRequest();
    EXPECT_TRUE(Window().Exiting());
    EXPECT_EQ(installs_, 0);
}

}  // namespace
}  // namespace upgraderTest
