// The choice of a download place and the download's progress (dialog 108) as a person sees it
// offscreen: its size and hot areas for the entries, the hand cursor, the links behind the hook,
// "本地下载" starting the download thread once, the 40 ms timer's percentage and queue texts,
// "安装" and "退出", minimising and the tray's double click.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "MouseEvents.h"
#include "ScreenCompare.h"
#include "WindowFixture.h"
#include "clientQt/Fonts.h"
#include "upgrader/ChoiceDialog.h"

#ifndef UPGRADER_REFERENCES
#error "UPGRADER_REFERENCES names the folder of the reference images"
#endif

namespace upgraderTest {
namespace {

using upgrader::ChoiceDialog;

class ChoiceTest : public WindowFixture {
protected:
    // The list of a V text with the given links, shown as the worker's message shows it.
    ChoiceDialog* Show(std::vector<std::string> links) {
        state_.InstallerSize = 4096;
        state_.InstallerName = "qvSetup";
        state_.Entries = {"本地下载"};
        for (size_t i = 1; i <= links.size(); ++i) {
            state_.Entries.push_back("网盘" + std::to_string(i));
        }
        state_.Links = std::move(links);
        state_.EntryCount = static_cast<int>(state_.Entries.size());
        Window().ShowList();
        Pump();
        return Window().ChoiceListDialog();
    }
    static QPoint Middle(ChoiceDialog* dialog, int entry) {
        return dialog->HotAreas().at(static_cast<size_t>(entry)).center();
    }
    template <typename T>
    static T* Child(ChoiceDialog* dialog, const char* name) {
        T* child = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    ChoiceDialog* Started() {
        ChoiceDialog* dialog = Show({"http://mirror.example/a"});
        Click(dialog, Middle(dialog, 0));
        WaitForDownload();
        return dialog;
    }
};

// n entries: 280 x 35 (n + 2) pixels, at least 35 x 4; entry i's hot area at (80, 35 + 35 i),
// as wide as its GBK bytes times the average character width, one line high.
TEST_F(ChoiceTest, TheSizeAndTheHotAreasFollowTheEntries) {
    const std::vector<std::string> links = {
        "http://a.example/1", "http://a.example/2", "http://a.example/3",
        "http://a.example/4", "http://a.example/5", "http://a.example/6",
        "http://a.example/7", "http://a.example/8", "http://a.example/9"};
    const struct {
        size_t links;
        QSize size;
    } rows[] = {{0, {280, 140}}, {1, {280, 140}}, {2, {280, 175}}, {9, {280, 420}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.links);
        ChoiceDialog* dialog =
            Show(std::vector<std::string>(links.begin(), links.begin() + row.links));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->size(), row.size);
        const std::vector<QRect> areas = dialog->HotAreas();
        ASSERT_EQ(areas.size(), row.links + 1);
        QFont font(clientQt::MapFontFamily("宋体"));
        font.setPixelSize(13);
        const QFontMetrics metrics(font);
        for (size_t i = 0; i < areas.size(); ++i) {
            const int bytes = i == 0 ? 8 : 5;  // "本地下载", "网盘<i>"
            EXPECT_EQ(areas[i], QRect(80, 35 + 35 * static_cast<int>(i),
                                      bytes * metrics.averageCharWidth(), metrics.height()))
                << i;
        }
    }
}

TEST_F(ChoiceTest, ThreeEntriesWithTheHandOverTheirHotAreas) {
    ChoiceDialog* dialog = Show({"http://mirror.example/a", "https://mirror.example/c"});
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle().toStdString(), kTitle);
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dialog->size(), QSize(280, 175));
    EXPECT_EQ(Window().TipText(), kTitle);  // the tip while the choice dialog exists
    clientTest::CompareWithReference(dialog->grab().toImage(), QStringLiteral(UPGRADER_REFERENCES),
                                     "choice-three-entries");
    for (int entry = 0; entry < 3; ++entry) {
        const QRect area = dialog->HotAreas().at(static_cast<size_t>(entry));
        for (const QPoint& inside : {area.topLeft(), area.center(), area.bottomRight()}) {
            SendMouse(dialog, QEvent::MouseMove, inside);
            EXPECT_EQ(dialog->cursor().shape(), Qt::PointingHandCursor) << entry;
        }
        for (const QPoint& outside :
             {area.topLeft() - QPoint(1, 0), area.bottomRight() + QPoint(1, 0)}) {
            SendMouse(dialog, QEvent::MouseMove, outside);
            EXPECT_EQ(dialog->cursor().shape(), Qt::ArrowCursor) << entry;
            SendMouse(dialog, QEvent::MouseButtonRelease, area.center());
            EXPECT_EQ(dialog->cursor().shape(), Qt::PointingHandCursor) << entry;
            SendMouse(dialog, QEvent::MouseMove, outside);
        }
    }
    // A click outside every hot area does nothing.
    Click(dialog, QPoint(20, 100));
    EXPECT_EQ(downloads_, 0);
    EXPECT_TRUE(opened_.empty());
}

struct LinkRow {
    std::string link;
    bool opens;
    std::string opened = {};  // the address the browser gets, when not the link as it is
};

class ChoiceLinks : public ChoiceTest, public testing::WithParamInterface<LinkRow> {};

// Only an http or https address opens, through the hook; any other gets a box and nothing opens.
TEST_P(ChoiceLinks, OpenOnlyForTheWeb) {
    ChoiceDialog* dialog = Show({"http://mirror.example/first", GetParam().link});
    ASSERT_NE(dialog, nullptr);
    Click(dialog, Middle(dialog, 2));
    if (GetParam().opens) {
        const std::string opened = GetParam().opened.empty() ? GetParam().link : GetParam().opened;
        EXPECT_EQ(opened_, std::vector<std::string>{opened});
        EXPECT_TRUE(prompts_.empty());
    } else {
        EXPECT_TRUE(opened_.empty());
        EXPECT_EQ(prompts_, std::vector<std::string>{std::string(kTitle) + ": 无法打开该下载地址"});
    }
    EXPECT_FALSE(dialog->DownloadStarted());
    EXPECT_FALSE(Window().Exiting());
}

INSTANTIATE_TEST_SUITE_P(Links,
                         ChoiceLinks,
                         testing::Values(LinkRow{"http://mirror.example/qvSetup", true},
                                         LinkRow{"https://mirror.example:8443/d/qvSetup?x=1", true},
                                         LinkRow{"HTTP://Mirror.Example/qvSetup", true,
                                                 "http://mirror.example/qvSetup"},
                                         LinkRow{"http://mirror.example/%E4%B8%8B", true},
                                         LinkRow{"ftp://mirror.example/qvSetup", false},
                                         LinkRow{"file:///etc/passwd", false},
                                         LinkRow{"javascript:alert(1)", false},
                                         LinkRow{"http:///etc/passwd", false},
                                         LinkRow{"http://mirror.example/a b", false},
                                         LinkRow{"http://mirror.example/a\tb", false},
                                         LinkRow{"http://mirror.example/\x01", false},
                                         LinkRow{" http://mirror.example/", false},
                                         LinkRow{"http://mirror.example/\xe4\xb8\x8b", false},
                                         LinkRow{"http://[mirror/", false},
                                         LinkRow{"mirror.example/qvSetup", false},
                                         LinkRow{"", false}));

TEST_F(ChoiceTest, TheFirstLinkOpensItsOwnAddress) {
    ChoiceDialog* dialog = Show({"http://mirror.example/first", "https://mirror.example/second"});
    ASSERT_NE(dialog, nullptr);
    Click(dialog, Middle(dialog, 1));
    Click(dialog, Middle(dialog, 2));
    EXPECT_EQ(opened_, (std::vector<std::string>{"http://mirror.example/first",
                                                 "https://mirror.example/second"}));
}

// "本地下载": the entries go, the resource's size comes back with the progress controls, the
// download thread runs once, the 40 ms timer runs; later clicks start nothing and open nothing.
TEST_F(ChoiceTest, TheLocalDownloadStartsOnce) {
    ChoiceDialog* dialog = Show({"http://mirror.example/a"});
    ASSERT_NE(dialog, nullptr);
    const QPoint first = Middle(dialog, 0);
    const QPoint second = Middle(dialog, 1);
    Click(dialog, first);
    WaitForDownload();
    EXPECT_EQ(downloads_, 1);
    EXPECT_TRUE(state_.ChoiceStarted);
    EXPECT_TRUE(dialog->DownloadStarted());
    EXPECT_TRUE(dialog->HotAreas().empty());
    EXPECT_EQ(dialog->size(), clientQt::DialogUnitsToPixels(dialog->font(), 191, 77));
    EXPECT_TRUE(Child<QProgressBar>(dialog, "progress")->isVisible());
    EXPECT_TRUE(Child<QLabel>(dialog, "percent")->isVisible());
    EXPECT_TRUE(Child<QPushButton>(dialog, "install")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(dialog, "install")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dialog, "quit")->isVisible());
    EXPECT_FALSE(Child<QLabel>(dialog, "queueText")->isVisible());
    EXPECT_TRUE(dialog->Timer()->isActive());
    EXPECT_EQ(dialog->Timer()->interval(), 40);
    Click(dialog, first);
    Click(dialog, second);
    WaitForDownload();
    EXPECT_EQ(downloads_, 1);
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(dialog->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(Window().Exiting());
}

TEST_F(ChoiceTest, AFailedDownloadEndsTheProgram) {
    download_ok_ = false;
    Started();
    EXPECT_EQ(downloads_, 1);
    EXPECT_TRUE(Window().Exiting());
    EXPECT_EQ(installs_, 0);
}

struct TickRow {
    int64_t onDisk;
    int64_t size;
    uint32_t queue;
    bool finished;
    const char* percent;  // text 1007, or null when hidden
    int bar;
    const char* queueField;  // field 1008 beside the queue text, or null when hidden
};

class ChoiceTicks : public ChoiceTest, public testing::WithParamInterface<TickRow> {};

TEST_P(ChoiceTicks, ShowThePercentageTheQueueOrTheEnd) {
    ChoiceDialog* dialog = Started();
    const TickRow& row = GetParam();
    state_.InstallerOnDisk = row.onDisk;
    state_.InstallerSize = row.size;
    state_.Queue = row.queue;
    state_.Finished = row.finished;
    dialog->Tick();
    auto* percent = Child<QLabel>(dialog, "percent");
    EXPECT_EQ(percent->isVisible(), row.percent != nullptr);
    if (row.percent != nullptr) {
        EXPECT_EQ(percent->text().toStdString(), row.percent);
    }
    EXPECT_EQ(Child<QProgressBar>(dialog, "progress")->value(), row.bar);
    EXPECT_EQ(Child<QLabel>(dialog, "queueText")->isVisible(), row.queueField != nullptr);
    EXPECT_EQ(Child<QLineEdit>(dialog, "queue")->isVisible(), row.queueField != nullptr);
    if (row.queueField != nullptr) {
        EXPECT_EQ(Child<QLineEdit>(dialog, "queue")->text().toStdString(), row.queueField);
        EXPECT_EQ(Child<QLabel>(dialog, "queueText")->text().toStdString(),
                  "下载排队中，请耐心等候....等待人数");
    }
    EXPECT_EQ(Child<QPushButton>(dialog, "install")->isEnabled(), row.finished);
    EXPECT_EQ(dialog->Timer()->isActive(), !row.finished);
}

INSTANTIATE_TEST_SUITE_P(Ticks,
                         ChoiceTicks,
                         testing::Values(TickRow{0, 4096, 0, false, "0%", 0, nullptr},
                                         TickRow{2048, 4096, 0, false, "50%", 50, nullptr},
                                         TickRow{4095, 4096, 0, false, "99%", 99, nullptr},
                                         TickRow{0, 4096, 3, false, nullptr, 0, "3"},
                                         TickRow{1000, 4096, 12, false, nullptr, 24, "12"},
                                         TickRow{3000000000LL, 4000000000LL, 0, false, "75%", 75,
                                                 nullptr},
                                         TickRow{4096, 4096, 0, true, "下载成功", 100, nullptr}));

TEST_F(ChoiceTest, WhileQueuedTheDialogShowsTheQueueText) {
    ChoiceDialog* dialog = Started();
    state_.InstallerOnDisk = 0;
    state_.Queue = 3;
    dialog->Tick();
    Pump();
    clientTest::CompareWithReference(dialog->grab().toImage(), QStringLiteral(UPGRADER_REFERENCES),
                                     "choice-queued");
}

TEST_F(ChoiceTest, InstallRunsTheInstallerAndEnds) {
    ChoiceDialog* dialog = Started();
    state_.InstallerOnDisk = 4096;
    state_.Finished = true;
    dialog->Tick();
    Child<QPushButton>(dialog, "install")->click();
    EXPECT_EQ(installs_, 1);
    EXPECT_TRUE(Window().Exiting());
    EXPECT_FALSE(dialog->isVisible());
}

class ChoiceEnds : public ChoiceTest, public testing::WithParamInterface<std::string> {};

// "退出", the close box and Escape end the program without installing, downloading or not.
TEST_P(ChoiceEnds, WithoutInstalling) {
    const std::string way = GetParam();
    ChoiceDialog* dialog = way == "quit" ? Started() : Show({});
    ASSERT_NE(dialog, nullptr);
    if (way == "quit") {
        Child<QPushButton>(dialog, "quit")->click();
    } else if (way == "close") {
        dialog->close();
    } else {
        static_cast<QDialog*>(dialog)->reject();
    }
    EXPECT_TRUE(Window().Exiting());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(installs_, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, ChoiceEnds, testing::Values("quit", "close", "escape"));

// Minimising hides the dialog; the tray's double click shows it again, other clicks do not.
TEST_F(ChoiceTest, MinimisingHidesAndTheTraysDoubleClickShowsAgain) {
    ChoiceDialog* dialog = Show({"http://mirror.example/a"});
    ASSERT_NE(dialog, nullptr);
    dialog->setWindowState(Qt::WindowMinimized);
    Pump();
    EXPECT_FALSE(dialog->isVisible());
    Window().TrayActivated(QSystemTrayIcon::Trigger);
    Window().TrayActivated(QSystemTrayIcon::Context);
    EXPECT_FALSE(dialog->isVisible());
    Window().TrayActivated(QSystemTrayIcon::DoubleClick);
    Pump();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isMinimized());
    EXPECT_FALSE(Window().Exiting());
}

// With the choice dialog, the client's close request ends the program even while downloading.
TEST_F(ChoiceTest, ACloseRequestEndsTheChoice) {
    Started();
    ASSERT_FALSE(state_.Finished);
    Window().CloseRequest();
    EXPECT_TRUE(Window().Exiting());
}

}  // namespace
}  // namespace upgraderTest
